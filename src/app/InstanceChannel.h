#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>

// How a second start in a data folder reaches the run that already works there: a local
// socket named after the folder. The second start asks the running one to bring its
// window forward; the running one does so and answers.

// The socket of the folder at canonical path folder: short, one per user and folder, in
// the user's runtime folder ($XDG_RUNTIME_DIR) or else the temporary folder.
QString InstanceChannelName(const QString& folder);

// The running instance's side: listens on the channel and runs on_request for every
// request to show its window, then answers it. Holding the folder's lock, it removes a
// socket that an ended run left behind before it listens.
class InstanceServer : public QObject {
 public:
  InstanceServer(const QString& name, std::function<void()> on_request, QObject* parent = nullptr);

  // False when the socket could not be set up; requests then go unanswered.
  bool Listening() const { return server_.isListening(); }

 private:
  void Serve();

  QLocalServer server_;
  std::function<void()> on_request_;
};

// The second start's side: asks the instance on the channel to show its window and waits
// for its answer, trying again while the running one has yet to listen. Returns true
// once it answered, false when no answer came within timeout_ms.
bool AskToShow(const QString& name, int timeout_ms);
