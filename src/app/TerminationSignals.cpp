#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes to; a handler reaches no object, so it lives here.
int pipe_ends[2] = {-1, -1};

void OnSignal(int) {
  int saved = errno;
  char byte = 1;
  // A full pipe already holds a byte that will be answered.
  [[maybe_unused]] ssize_t written = ::write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal)) {
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : Handled) ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  for (int signal : Handled) std::signal(signal, SIG_DFL);
  delete notifier_;
  for (int& end : pipe_ends) {
    ::close(end);
    end = -1;
  }
}

void TerminationSignals::Drain() {
  char bytes[16];
  bool arrived = false;
  while (::read(pipe_ends[0], bytes, sizeof bytes) > 0) arrived = true;
  if (arrived && on_signal_) on_signal_();
}
