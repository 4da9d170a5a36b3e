#pragma once

#include <sys/stat.h>

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;

// How a second start in a data folder reaches the run that already works there: a Unix
// socket named after the folder's identity, in a folder only the user can create things
// in. The second start asks the running one to bring its window forward; the running one
// does so and answers. Both sides check that the other is the same user.

// A request and its answer are each one line of words: the first names the request (or the
// outcome), the others are its arguments, any bytes at all. A second plain start sends the
// line "show", and is answered "shown".
using ChannelWords = std::vector<std::string>;
inline constexpr const char* ShowRequest = "show";
inline constexpr const char* ShownAnswer = "shown";

// The words as one line, LF at its end: separated by single spaces, each byte of a word that
// is a control character, a space or '%' written as %XX, an empty word as '%' alone.
std::string EncodeChannelLine(const ChannelWords& words);
// The words of line, its LF taken off; nothing when it is not a line EncodeChannelLine makes.
std::optional<ChannelWords> DecodeChannelLine(std::string_view line);

// The places a user's channel sockets may lie, tried in this order by every start alike:
// the user's runtime folder when it is usable, else a private folder of the user's own.
struct ChannelPlaces {
  std::string runtime;   // used only when a folder owned by the user, mode 0700, writable
  std::string fallback;  // made 0700 when missing; refused unless such a folder, not a link
};

// This user's places, /run/user/<uid> and /tmp/snipcard-<uid>. Neither depends on the
// environment, so two starts with different environments still meet.
ChannelPlaces UsersChannelPlaces();

// The socket folder by the rule above, the fallback made when missing; empty, with why set
// to the reason, when neither place can be used.
std::string ChannelFolder(const ChannelPlaces& places, std::string* why = nullptr);

// The socket name of the folder whose stat(2) is folder: from its device and inode, so
// that every path to the folder (a bind mount, a new name) gives the same one.
std::string InstanceChannelName(const struct stat& folder);

// The running instance's side: listens on the channel name in the socket folder of places
// and hands every request to on_request, whose words it sends back as the answer (no words:
// no answer). Holding the folder's lock, it replaces whatever an ended run left at the
// socket's path. A connection may carry one request line of up to 64 KiB: one that sends
// more or something after it, stays silent for two seconds or comes from another user is
// dropped unserved, and at most a few are kept at once. While on_request runs (it may wait
// for the user) its connection is kept as it is, and the answer goes to it alone. When
// listening fails or the socket goes away, it listens again a little later.
class InstanceServer : public QObject {
 public:
  using RequestHandler = std::function<ChannelWords(const ChannelWords& request)>;
  InstanceServer(std::string name, RequestHandler on_request,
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
  void Accept();
  // A connection is known by a serial number of its own, never by its descriptor, which a
  // later connection may get once this one is closed.
  void Receive(std::uint64_t serial);
  void Drop(std::uint64_t serial);
  // Sends the whole answer line, waiting for the client to read a long one, within a second.
  void SendAnswer(int fd, const std::string& line);

  std::string name_;
  RequestHandler on_request_;
  ChannelPlaces places_;
  std::string path_;
  struct stat bound_ {};
  int listen_fd_ = -1;
  std::unique_ptr<QSocketNotifier> listen_notifier_;
  std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::uint64_t last_serial_ = 0;
  QTimer check_;
  QTimer resume_;
  std::string problem_;
};

// What asking the instance came to: its answer; or nobody took the request (no instance, or
// it dropped the request unanswered); or no answer came in time.
struct ChannelAnswer {
  enum class Status { NoOne, Answered, TimedOut };
  Status status = Status::NoOne;
  ChannelWords words;
};

// Sends request to the instance on channel name and waits for its answer, at most
// timeout_ms in all. While nobody takes the request it tries again as long as keep_trying()
// says so, and says NoOne when it says no more; TimedOut once the time is over.
ChannelAnswer AskInstance(
    const std::string& name, const ChannelWords& request, int timeout_ms,
    const std::function<bool()>& keep_trying = [] { return false; },
    const ChannelPlaces& places = UsersChannelPlaces());

// The second start's side: asks the instance on channel name to show its window and waits
// for its answer. While nobody takes the connection, or one is dropped unanswered, it tries
// again as long as keep_trying() says so (the folder's lock still held elsewhere). Returns
// true once the instance answered, false when no answer came within timeout_ms.
bool AskToShow(
    const std::string& name, int timeout_ms,
    const std::function<bool()>& keep_trying = [] { return true; },
    const ChannelPlaces& places = UsersChannelPlaces());
