#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a call on the event loop, so that a logout or a kill
// ends the run through the same close as the user's. The handler itself only writes a byte
// to a pipe; a socket notifier on the pipe's other end makes the call. One at a time.
class TerminationSignals : public QObject {
 public:
  // Calls on_signal, on the thread of parent's event loop, once per signal that arrives
  // while this object lives.
  TerminationSignals(std::function<void()> on_signal, QObject* parent);
  // Gives the signals back their default actions.
  ~TerminationSignals() override;

 private:
  void Drain();

  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
};
