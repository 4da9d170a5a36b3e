#include "BookFileWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <utility>

BookFileWatcher::BookFileWatcher(const QString& folder, std::function<bool()> on_settled,
                                 QObject* parent)
    : QObject(parent), folder_(folder), on_settled_(std::move(on_settled)) {
  settle_.setSingleShot(true);
  settle_.setInterval(SettleMilliseconds);
  connect(&settle_, &QTimer::timeout, this, [this] { Settled(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Changed(); });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Changed(); });
  Watch();
}

QStringList BookFileWatcher::Watched() const {
  return watcher_.directories() + watcher_.files();
}

void BookFileWatcher::Watch() {
  const QString file = folder_ + QStringLiteral("/scard.txt");
  QStringList paths{folder_};
  if (QFileInfo::exists(file)) paths << file;
  QFileInfo info(file);
  if (info.isSymLink()) {
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty()) paths << target << QFileInfo(target).absolutePath();
  }
  // A file watched by a path that now names another file (a replace while something held the
  // old one open keeps Qt's watch on the old one) is watched anew.
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  const QStringList watched = Watched();
  QStringList fresh;
  for (const QString& path : paths)
    if (!watched.contains(path) && !fresh.contains(path)) fresh << path;
  // A path that cannot be watched (the folder gone, inotify's limit reached) is tried again
  // at the next change; the check before every write guards the book all the same.
  if (!fresh.isEmpty()) watcher_.addPaths(fresh);
}

void BookFileWatcher::Changed() {
  settle_.start(SettleMilliseconds);
}

void BookFileWatcher::Settled() {
  if (QApplication::activeModalWidget()) {
    AwaitInput();
    return;
  }
  Watch();
  if (on_settled_()) AwaitInput();
}

void BookFileWatcher::AwaitInput() {
  if (awaiting_input_) return;
  awaiting_input_ = true;
  QCoreApplication::instance()->installEventFilter(this);
}

bool BookFileWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
      QCoreApplication::instance()->removeEventFilter(this);
      awaiting_input_ = false;
      settle_.start(SettleMilliseconds);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
