#include "InstanceServer.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// Milliseconds a connection may stay without a request, or without reading its answer.
constexpr int SilenceLimit = 2000;
constexpr size_t MostConnections = 16;
// The pause before accepting again when the process ran out of descriptors.
constexpr int AcceptPause = 200;  // milliseconds

std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// The folder path is in, or "" for a path without one.
QString FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return QString::fromStdString(path.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace

struct InstanceServer::Connection {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QSocketNotifier* writable = nullptr;
  QTimer* silence = nullptr;
  std::string received;
  std::string answer;
  size_t sent = 0;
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
    : InstanceServer(
          std::move(name),
          [on_request = std::move(on_request)](const ChannelWords& request, const Reply& reply) {
            reply(on_request ? on_request(request) : ChannelWords{});
          },
          std::move(places), parent) {}

InstanceServer::InstanceServer(std::string name, DeferredHandler on_request, ChannelPlaces places,
                               QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      on_request_(std::move(on_request)),
      places_(std::move(places)) {
  // Whatever becomes of the socket or of a place (removed, made, its mode changed) changes
  // a watched folder.
  auto changed = [this] {
    if (Listening())
      CheckSocket();
    else
      Listen();
    WatchPlaces();
  };
  connect(&places_watch_, &QFileSystemWatcher::directoryChanged, this, changed);
  connect(&places_watch_, &QFileSystemWatcher::fileChanged, this, changed);
  resume_.setSingleShot(true);
  resume_.setInterval(AcceptPause);
  connect(&resume_, &QTimer::timeout, this, [this] {
    if (listen_notifier_) listen_notifier_->setEnabled(true);
  });
  Listen();
  WatchPlaces();
}

InstanceServer::~InstanceServer() {
  while (!connections_.empty()) Drop(connections_.begin()->first);
  StopListening();
}

void InstanceServer::Listen() {
  StopListening();
  std::string path = ChannelSocketPath(places_, name_, &problem_);
  if (path.empty()) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    problem_ = Errno("socket");
    return;
  }
  // Holding the folder's lock, this run alone serves the folder: what lies at the path is a
  // socket an ended run left, or something put there by mistake. A folder is kept, aside.
  const bool abstract = IsAbstractSocket(path);
  const std::string shown = abstract ? "@" + path.substr(1) : path;
  struct stat old {};
  if (!abstract && ::lstat(path.c_str(), &old) == 0) {
    if (!S_ISDIR(old.st_mode))
      ::unlink(path.c_str());
    else if (::rmdir(path.c_str()) != 0)
      ::rename(path.c_str(), (path + ".moved-" + std::to_string(::getpid())).c_str());
  }
  sockaddr_un address = ChannelSocketAddress(path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    problem_ = Errno(("bind " + shown).c_str());
    ::close(fd);
    return;
  }
  if (!abstract) ::chmod(path.c_str(), 0600);
  if (::listen(fd, static_cast<int>(MostConnections)) != 0 ||
      (!abstract && ::lstat(path.c_str(), &bound_) != 0)) {
    problem_ = Errno(("listen " + shown).c_str());
    if (!abstract) ::unlink(path.c_str());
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
  if (!IsAbstractSocket(path_) && ::lstat(path_.c_str(), &now) == 0 &&
      now.st_dev == bound_.st_dev && now.st_ino == bound_.st_ino)
    ::unlink(path_.c_str());
  ::close(listen_fd_);
  listen_fd_ = -1;
}

void InstanceServer::CheckSocket() {
  std::string path = ChannelSocketPath(places_, name_, nullptr);
  if (path != path_) {
    Listen();
    return;
  }
  struct stat now {};
  if (!IsAbstractSocket(path_) && (::lstat(path_.c_str(), &now) != 0 ||
                                   now.st_dev != bound_.st_dev || now.st_ino != bound_.st_ino))
    Listen();
}

void InstanceServer::WatchPlaces() {
  QStringList wanted;
  for (const std::string& place : {places_.runtime, places_.fallback}) {
    if (place.empty()) continue;
    struct stat info {};
    // A missing place is watched for in the folder it would be made in, and the folder
    // above that, as ~/.cache may be missing too.
    if (::lstat(place.c_str(), &info) == 0) {
      wanted << QString::fromStdString(place);
      continue;
    }
    const QString parent = FolderOf(place);
    if (parent.isEmpty()) continue;
    if (::lstat(parent.toStdString().c_str(), &info) == 0)
      wanted << parent;
    else if (QString grand = FolderOf(parent.toStdString()); !grand.isEmpty())
      wanted << grand;
  }
  // A place that is a file, not a folder, is watched as a file.
  const QStringList watched = places_watch_.directories() + places_watch_.files();
  QStringList gone;
  for (const QString& path : watched)
    if (!wanted.contains(path)) gone << path;
  if (!gone.isEmpty()) places_watch_.removePaths(gone);
  QStringList fresh;
  for (const QString& path : wanted)
    if (!watched.contains(path) && !fresh.contains(path)) fresh << path;
  if (!fresh.isEmpty()) places_watch_.addPaths(fresh);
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
    if (!PeerIsThisUser(fd) || connections_.size() >= MostConnections) {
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
    if (connection.received.size() >= LongestRequestLine) Drop(serial);
    return;
  }
  // One request, and nothing after it, is served; the connection ends either way.
  std::optional<ChannelWords> request;
  if (end + 1 == connection.received.size() && end + 1 <= LongestRequestLine)
    request = DecodeChannelLine(std::string_view(connection.received).substr(0, end));
  if (request && !request->empty() && on_request_) {
    // The handler may run an event loop of its own (a box) for as long as the user takes, or
    // answer later: meanwhile the connection is neither read nor timed out, so it stays open
    // and its number stays its own, and the answer goes to the client that asked.
    connection.notifier->setEnabled(false);
    connection.silence->stop();
    on_request_(*request, [server = QPointer<InstanceServer>(this), serial,
                           answered = std::make_shared<bool>(false)](const ChannelWords& answer) {
      if (*answered || !server) return;
      *answered = true;
      server->Answer(serial, answer);
    });
    return;
  }
  Drop(serial);
}

void InstanceServer::Answer(std::uint64_t serial, const ChannelWords& answer) {
  auto found = connections_.find(serial);
  if (found == connections_.end()) return;
  if (answer.empty()) {
    Drop(serial);
    return;
  }
  found->second->answer = EncodeChannelLine(answer);
  SendAnswer(serial);
}

void InstanceServer::SendAnswer(std::uint64_t serial) {
  auto found = connections_.find(serial);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  const std::string& line = connection.answer;
  bool moved = false;
  while (connection.sent < line.size()) {
    ssize_t n = ::send(connection.fd, line.data() + connection.sent, line.size() - connection.sent,
                       MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      connection.sent += static_cast<size_t>(n);
      moved = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Drop(serial);
    return;
  }
  if (connection.sent == line.size()) {
    Drop(serial);
    return;
  }
  // A long answer (the list of a large book) outgrows the socket's buffer: the rest goes
  // whenever the client has read some, and a client that stops reading is dropped.
  if (!connection.writable) {
    connection.writable = new QSocketNotifier(connection.fd, QSocketNotifier::Write, this);
    connect(connection.writable, &QSocketNotifier::activated, this,
            [this, serial] { SendAnswer(serial); });
    moved = true;
  }
  if (moved) connection.silence->start(SilenceLimit);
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
  if (connection->writable) {
    connection->writable->setEnabled(false);
    connection->writable->disconnect(this);
    connection->writable->deleteLater();
  }
  connection->silence->stop();
  connection->silence->disconnect(this);
  connection->silence->deleteLater();
  ::close(connection->fd);
}
