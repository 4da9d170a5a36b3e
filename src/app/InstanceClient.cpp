#include "InstanceClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds RetryPause{50};  // between tries to reach the running one

// The time left until deadline, in whole milliseconds (rounded up: a poll must not wake
// early and spin); 0 once it is over.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// One connection to the instance: the request, then its answer until deadline.
ChannelAnswer AskOnce(const std::string& path, const std::string& request,
                      Clock::time_point deadline) {
  ChannelAnswer result;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return result;
  sockaddr_un address = ChannelSocketAddress(path);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      PeerIsThisUser(fd) &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    for (;;) {
      const int left = RemainingMs(deadline);
      if (left == 0) {
        result.status = ChannelAnswer::Status::TimedOut;
        break;
      }
      pollfd ready{fd, POLLIN, 0};
      int n = ::poll(&ready, 1, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) continue;
      char buffer[1 << 16];
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (got <= 0) {
        // An answer cut off is an answer all the same: the request must not be served again.
        if (!answer.empty()) result.status = ChannelAnswer::Status::TimedOut;
        break;
      }
      const size_t searched = answer.size();
      answer.append(buffer, static_cast<size_t>(got));
      const size_t end = answer.find('\n', searched);
      if (end != std::string::npos || answer.size() > LongestAnswerLine) {
        std::optional<ChannelWords> words;
        if (end != std::string::npos)
          words = DecodeChannelLine(std::string_view(answer).substr(0, end));
        if (words && !words->empty()) {
          result.status = ChannelAnswer::Status::Answered;
          result.words = std::move(*words);
        } else {
          result.status = ChannelAnswer::Status::TimedOut;
        }
        break;
      }
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

ChannelAnswer AskInstance(const std::string& name, const ChannelWords& request, int timeout_ms,
                          const std::function<bool()>& keep_trying, const ChannelPlaces& places) {
  const std::string line = EncodeChannelLine(request);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::string path = ChannelSocketPath(places, name, nullptr);
    ChannelAnswer result = path.empty() ? ChannelAnswer{} : AskOnce(path, line, deadline);
    if (result.status != ChannelAnswer::Status::NoOne) return result;
    if (Clock::now() >= deadline) {
      result.status = ChannelAnswer::Status::TimedOut;
      return result;
    }
    if (!keep_trying()) return result;
    std::this_thread::sleep_until(std::min(Clock::now() + RetryPause, deadline));
  }
}

bool AskToShow(const std::string& name, int timeout_ms, const std::function<bool()>& keep_trying,
               const ChannelPlaces& places) {
  ChannelAnswer answer = AskInstance(name, {ShowRequest}, timeout_ms, keep_trying, places);
  return answer.status == ChannelAnswer::Status::Answered &&
         answer.words == ChannelWords{ShownAnswer};
}
