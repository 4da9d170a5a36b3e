#include "InstanceChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// A request or an answer longer than this, its LF counted, is no line of ours: the longest we
// make is a name or a body of some kilobytes.
constexpr size_t LongestRequest = 64 * 1024;
// An answer holds at most a book's titles or one body: far below this.
constexpr size_t LongestAnswer = 16 * 1024 * 1024;
constexpr int AnswerLimit = 1000;   // milliseconds the server spends sending one answer
constexpr int SilenceLimit = 2000;  // milliseconds a connection may stay without a request
constexpr size_t MostConnections = 16;
// How often the server makes sure its socket is still there, and listens again when not.
constexpr int CheckInterval = 2000;  // milliseconds
// The pause before accepting again when the process ran out of descriptors.
constexpr int AcceptPause = 200;  // milliseconds
constexpr int RetryPause = 50;    // milliseconds between tries to reach the running one

std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// A folder of this user's alone: nobody else can make, swap or remove anything in it.
bool Private(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool Usable(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && Private(info) &&
         ::access(path.c_str(), W_OK | X_OK) == 0;
}

// The socket's path; empty with why set when there is no usable folder for it or the path
// would not fit in a socket address.
std::string SocketPath(const ChannelPlaces& places, const std::string& name, std::string* why) {
  std::string folder = ChannelFolder(places, why);
  if (folder.empty()) return {};
  std::string path = folder + '/' + name;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    if (why) *why = "the socket path " + path + " is too long";
    return {};
  }
  return path;
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

ChannelPlaces UsersChannelPlaces() {
  std::string uid = std::to_string(::geteuid());
  return {"/run/user/" + uid, "/tmp/snipcard-" + uid};
}

std::string ChannelFolder(const ChannelPlaces& places, std::string* why) {
  if (!places.runtime.empty() && Usable(places.runtime)) return places.runtime;
  const char* fallback = places.fallback.c_str();
  if (::mkdir(fallback, 0700) != 0 && errno != EEXIST) {
    if (why) *why = Errno(("mkdir " + places.fallback).c_str());
    return {};
  }
  if (Usable(places.fallback)) return places.fallback;
  if (why)
    *why = places.fallback + " is not a folder of this user's own that only this user can use";
  return {};
}

std::string InstanceChannelName(const struct stat& folder) {
  char name[64];
  std::snprintf(name, sizeof name, "snipcard-%llx-%llx",
                static_cast<unsigned long long>(folder.st_dev),
                static_cast<unsigned long long>(folder.st_ino));
  return name;
}

struct InstanceServer::Connection {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QTimer* silence = nullptr;
  std::string received;
};

InstanceServer::InstanceServer(std::string name, std::function<void()> on_request,
                               ChannelPlaces places, QObject* parent)
    : InstanceServer(
          std::move(name),
          [on_request = std::move(on_request)](const ChannelWords& request) -> ChannelWords {
            if (request != ChannelWords{ShowRequest}) return {};
            if (on_request) on_request();
            return {ShownAnswer};
          },
          std::move(places), parent) {}

InstanceServer::InstanceServer(std::string name, RequestHandler on_request, ChannelPlaces places,
                               QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      on_request_(std::move(on_request)),
      places_(std::move(places)) {
  check_.setInterval(CheckInterval);
  connect(&check_, &QTimer::timeout, this, [this] {
    if (Listening())
      CheckSocket();
    else
      Listen();
  });
  check_.start();
  resume_.setSingleShot(true);
  resume_.setInterval(AcceptPause);
  connect(&resume_, &QTimer::timeout, this, [this] {
    if (listen_notifier_) listen_notifier_->setEnabled(true);
  });
  Listen();
}

InstanceServer::~InstanceServer() {
  while (!connections_.empty()) Drop(connections_.begin()->first);
  StopListening();
}

void InstanceServer::Listen() {
  StopListening();
  std::string path = SocketPath(places_, name_, &problem_);
  if (path.empty()) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem_ = Errno("socket");
    return;
  }
  // Holding the folder's lock, this run alone serves the folder: what lies at the path is a
  // socket an ended run left, or something put there by mistake. A folder is kept, aside.
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0) {
    if (!S_ISDIR(old.st_mode))
      ::unlink(path.c_str());
    else if (::rmdir(path.c_str()) != 0)
      ::rename(path.c_str(), (path + ".moved-" + std::to_string(::getpid())).c_str());
  }
  sockaddr_un address = Address(path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    problem_ = Errno(("bind " + path).c_str());
    ::close(fd);
    return;
  }
  ::chmod(path.c_str(), 0600);
  if (::listen(fd, static_cast<int>(MostConnections)) != 0 || ::lstat(path.c_str(), &bound_) != 0) {
    problem_ = Errno(("listen " + path).c_str());
    ::unlink(path.c_str());
    ::close(fd);
    return;
  }
  listen_fd_ = fd;
  path_ = path;
  problem_.clear();
  listen_notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(listen_notifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
}

void InstanceServer::StopListening() {
  if (listen_fd_ < 0) return;
  listen_notifier_.reset();
  resume_.stop();
  struct stat now {};
  // Only this server's own socket is removed, never one that has replaced it since.
  if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == bound_.st_dev &&
      now.st_ino == bound_.st_ino)
    ::unlink(path_.c_str());
  ::close(listen_fd_);
  listen_fd_ = -1;
}

void InstanceServer::CheckSocket() {
  std::string path = SocketPath(places_, name_, nullptr);
  struct stat now {};
  if (path != path_ || ::lstat(path_.c_str(), &now) != 0 || now.st_dev != bound_.st_dev ||
      now.st_ino != bound_.st_ino)
    Listen();
}

void InstanceServer::Accept() {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Out of descriptors or memory: the waiting connection keeps the socket readable, so
      // the notifier rests a moment instead of firing without end.
      listen_notifier_->setEnabled(false);
      resume_.start();
      return;
    }
    if (!SameUser(fd) || connections_.size() >= MostConnections) {
      ::close(fd);
      continue;
    }
    const std::uint64_t serial = ++last_serial_;
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(connection->notifier, &QSocketNotifier::activated, this,
            [this, serial] { Receive(serial); });
    connection->silence = new QTimer(this);
    connection->silence->setSingleShot(true);
    connect(connection->silence, &QTimer::timeout, this, [this, serial] { Drop(serial); });
    connection->silence->start(SilenceLimit);
    connections_[serial] = std::move(connection);
  }
}

void InstanceServer::Receive(std::uint64_t serial) {
  auto found = connections_.find(serial);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  const int fd = connection.fd;
  char buffer[4096];
  ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {
    Drop(serial);
    return;
  }
  connection.received.append(buffer, static_cast<size_t>(n));
  const size_t end = connection.received.find('\n');
  if (end == std::string::npos) {
    if (connection.received.size() >= LongestRequest) Drop(serial);
    return;
  }
  // One request, and nothing after it, is served; the connection ends either way.
  std::optional<ChannelWords> request;
  if (end + 1 == connection.received.size() && end + 1 <= LongestRequest)
    request = DecodeChannelLine(std::string_view(connection.received).substr(0, end));
  if (request && !request->empty() && on_request_) {
    // The handler may run an event loop of its own (a box) for as long as the user takes:
    // meanwhile the connection is neither read nor timed out, so it stays open and its
    // number stays its own, and the answer goes to the client that asked.
    connection.notifier->setEnabled(false);
    connection.silence->stop();
    ChannelWords answer = on_request_(*request);
    if (!answer.empty() && connections_.count(serial)) SendAnswer(fd, EncodeChannelLine(answer));
  }
  Drop(serial);
}

void InstanceServer::SendAnswer(int fd, const std::string& line) {
  // A long answer (the list of a large book) outgrows the socket's buffer: the rest goes as
  // the client reads, for as long as AnswerLimit; a client that stops reading loses it.
  QDeadlineTimer deadline(AnswerLimit);
  size_t done = 0;
  while (done < line.size() && !deadline.hasExpired()) {
    ssize_t sent = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
  }
}

void InstanceServer::Drop(std::uint64_t serial) {
  auto found = connections_.find(serial);
  if (found == connections_.end()) return;
  std::unique_ptr<Connection> connection = std::move(found->second);
  connections_.erase(found);
  // Either may be the sender of the signal being handled: it goes once that is over.
  connection->notifier->setEnabled(false);
  connection->notifier->disconnect(this);
  connection->notifier->deleteLater();
  connection->silence->stop();
  connection->silence->disconnect(this);
  connection->silence->deleteLater();
  ::close(connection->fd);
}

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One connection to the instance: the request, then its answer until deadline.
ChannelAnswer AskOnce(const std::string& path, const std::string& request,
                      const QDeadlineTimer& deadline) {
  ChannelAnswer result;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return result;
  sockaddr_un address = Address(path);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SameUser(fd) &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    for (;;) {
      if (deadline.hasExpired()) {
        result.status = ChannelAnswer::Status::TimedOut;
        break;
      }
      pollfd ready{fd, POLLIN, 0};
      int n = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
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
      if (end != std::string::npos || answer.size() > LongestAnswer) {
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

std::string EncodeChannelLine(const ChannelWords& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    // An empty word is one percent sign alone, which no escape begins with.
    if (word.empty()) line += '%';
    for (unsigned char c : word) {
      if (c <= ' ' || c == '%' || c == 0x7F) {
        line += '%';
        line += Hex[c >> 4];
        line += Hex[c & 15];
      } else {
        line += static_cast<char>(c);
      }
    }
  }
  return line + '\n';
}

std::optional<ChannelWords> DecodeChannelLine(std::string_view line) {
  ChannelWords words;
  size_t start = 0;
  for (;;) {
    size_t space = line.find(' ', start);
    std::string_view piece =
        line.substr(start, space == std::string_view::npos ? line.npos : space - start);
    std::string word;
    if (piece != "%") {
      for (size_t i = 0; i < piece.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(piece[i]);
        if (c < ' ' || c == 0x7F) return std::nullopt;
        if (c != '%') {
          word += static_cast<char>(c);
          continue;
        }
        if (i + 2 >= piece.size()) return std::nullopt;
        int high = HexValue(piece[i + 1]), low = HexValue(piece[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        word += static_cast<char>(high * 16 + low);
        i += 2;
      }
      if (piece.empty()) return std::nullopt;
    }
    words.push_back(std::move(word));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

ChannelAnswer AskInstance(const std::string& name, const ChannelWords& request, int timeout_ms,
                          const std::function<bool()>& keep_trying, const ChannelPlaces& places) {
  const std::string line = EncodeChannelLine(request);
  QDeadlineTimer deadline(timeout_ms);
  for (;;) {
    std::string path = SocketPath(places, name, nullptr);
    ChannelAnswer result = path.empty() ? ChannelAnswer{} : AskOnce(path, line, deadline);
    if (result.status != ChannelAnswer::Status::NoOne) return result;
    if (deadline.hasExpired()) {
      result.status = ChannelAnswer::Status::TimedOut;
      return result;
    }
    if (!keep_trying()) return result;
    QThread::msleep(
        static_cast<unsigned long>(std::min<qint64>(RetryPause, deadline.remainingTime())));
  }
}

bool AskToShow(const std::string& name, int timeout_ms, const std::function<bool()>& keep_trying,
               const ChannelPlaces& places) {
  ChannelAnswer answer = AskInstance(name, {ShowRequest}, timeout_ms, keep_trying, places);
  return answer.status == ChannelAnswer::Status::Answered &&
         answer.words == ChannelWords{ShownAnswer};
}
