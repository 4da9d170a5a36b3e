#include "InstanceChannel.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace {

const QByteArray Request = "show\n";
const QByteArray Answer = "shown\n";
constexpr int RetryPause = 50;  // milliseconds between tries to reach the running one
// A local socket's path must fit in 108 bytes.
constexpr qsizetype LongestSocketPath = 100;

QString SocketFolder() {
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return runtime;
  return QDir::tempPath();
}

}  // namespace

QString InstanceChannelName(const QString& folder) {
  QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + '\0' + folder.toUtf8();
  QString base = QStringLiteral("snipcard-") +
                 QString::fromLatin1(
                     QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
  QString path = SocketFolder() + u'/' + base;
  return path.size() <= LongestSocketPath ? path : QStringLiteral("/tmp/") + base;
}

InstanceServer::InstanceServer(const QString& name, std::function<void()> on_request,
                               QObject* parent)
    : QObject(parent), on_request_(std::move(on_request)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] { Serve(); });
  QLocalServer::removeServer(name);
  server_.listen(name);
}

void InstanceServer::Serve() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      while (socket->canReadLine()) {
        if (socket->readLine() != Request) continue;
        if (on_request_) on_request_();
        socket->write(Answer);
        socket->flush();
      }
    });
  }
}

bool AskToShow(const QString& name, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(name);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    socket.abort();
    if (deadline.hasExpired()) return false;
    QThread::msleep(RetryPause);
  }
  socket.write(Request);
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  while (!socket.canReadLine()) {
    if (deadline.hasExpired() ||
        !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      return false;
  }
  return socket.readLine() == Answer;
}
