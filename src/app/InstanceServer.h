#pragma once

#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ChannelLine.h"
#include "ChannelPlace.h"

class QSocketNotifier;

// The running instance's side: listens on the channel name in the socket folder of places
// and hands every request to on_request, whose words it sends back as the answer (no words:
// no answer). Holding the folder's lock, it replaces whatever an ended run left at the
// socket's path. A connection may carry one request line of up to 64 KiB: one that sends
// more or something after it, stays silent for two seconds or comes from another user is
// dropped unserved, and at most a few are kept at once. Until the request is answered (the
// handler may wait for the user, or answer later) its connection is kept as it is, and the
// answer goes to it alone, as the client reads it, never waited for: a client that reads
// none of it for two seconds is dropped. When listening fails or the socket goes away, it listens
// again once the places' folders change (the kernel tells; no clock is asked).
class InstanceServer : public QObject {
 public:
  using RequestHandler = std::function<ChannelWords(const ChannelWords& request)>;
  InstanceServer(std::string name, RequestHandler on_request,
                 ChannelPlaces places = UsersChannelPlaces(), QObject* parent = nullptr);
  // Sends the words to the client that asked (no words: the connection ends unanswered);
  // once. It may be called at any time later, also after the server has gone.
  using Reply = std::function<void(const ChannelWords& answer)>;
  // A handler that answers through reply, at once or later (once the window is forward,
  // say); it must call reply once, else the connection stays.
  using DeferredHandler = std::function<void(const ChannelWords& request, Reply reply)>;
  InstanceServer(std::string name, DeferredHandler on_request,
                 ChannelPlaces places = UsersChannelPlaces(), QObject* parent = nullptr);
  // Serves "show" alone: runs on_request and answers "shown".
  InstanceServer(std::string name, std::function<void()> on_request,
                 ChannelPlaces places = UsersChannelPlaces(), QObject* parent = nullptr);
  ~InstanceServer() override;

  // Whether the socket is set up now; when not, Problem() tells why.
  bool Listening() const { return listen_fd_ >= 0; }
  const std::string& Problem() const { return problem_; }
  // The connections open now.
  int Connections() const { return static_cast<int>(connections_.size()); }

 private:
  struct Connection;

  void Listen();
  void StopListening();
  // Listens again when the socket's path no longer leads to this server's socket.
  void CheckSocket();
  // Watches the places' folders, or where a missing one would be made.
  void WatchPlaces();
  void Accept();
  // A connection is known by a serial number of its own, never by its descriptor, which a
  // later connection may get once this one is closed.
  void Receive(std::uint64_t serial);
  void Drop(std::uint64_t serial);
  // Sends what the socket takes of the connection's answer now; drops the connection once
  // all of it went, or it cannot go.
  void SendAnswer(std::uint64_t serial);
  // The handler's answer to the connection's request, when the connection is still there.
  void Answer(std::uint64_t serial, const ChannelWords& answer);

  std::string name_;
  DeferredHandler on_request_;
  ChannelPlaces places_;
  std::string path_;
  struct stat bound_ {};
  int listen_fd_ = -1;
  std::unique_ptr<QSocketNotifier> listen_notifier_;
  std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::uint64_t last_serial_ = 0;
  QFileSystemWatcher places_watch_;
  QTimer resume_;
  std::string problem_;
};
