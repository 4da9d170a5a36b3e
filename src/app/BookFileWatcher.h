#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// Watches a data folder and its scard.txt for what other programs do to them (a sync tool
// bringing in another machine's version, an editor saving), and runs on_settled once the
// changes have settled: no further one for SettleMilliseconds. While a box is open it waits
// until the box is closed, so that nothing changes under a question. The program's own writes
// are seen too; telling them apart is the caller's part. on_settled returns true while the
// change still waits to be shown (the fields hold unsaved text): it runs again after each of
// the user's keys or clicks has settled, until it returns false, so a change waits no longer
// than the text does. Between changes and the user's input nothing runs: no clock is asked.
class BookFileWatcher : public QObject {
 public:
  static constexpr int SettleMilliseconds = 300;

  BookFileWatcher(const QString& folder, std::function<bool()> on_settled,
                  QObject* parent = nullptr);

  // The paths watched now.
  QStringList Watched() const;

 private:
  // Adds what is not watched yet: the folder, scard.txt and, when that is a symbolic link,
  // the file it leads to and that file's folder. A file replaced by a rename or deleted drops
  // out of the watch and comes back into it here.
  void Watch();
  void Changed();
  void Settled();
  // Settles again once the user has pressed a key or a button anywhere in the program: what
  // the waiting depends on (the box, the unsaved text) changes only so.
  void AwaitInput();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QString folder_;
  std::function<bool()> on_settled_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  bool awaiting_input_ = false;
};
