#include "AutostartEntry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The name the desktop entry of the application menu has: desktops match the two by it.
const QString EntryName = QStringLiteral("io.github.snipcard.Snipcard.desktop");
// The name of the app id Snipcard used before its own.
const QString EarlierEntryName = QStringLiteral("local.snipcard.Snipcard.desktop");

// A boolean of a desktop entry; anything else counts as not given.
enum class Flag { Unset, True, False };
Flag ReadFlag(const QString& value) {
  if (value == QLatin1String("true")) return Flag::True;
  if (value == QLatin1String("false")) return Flag::False;
  return Flag::Unset;
}

// value written as a string of a desktop entry: backslashes and line breaks escaped.
QString KeyFileString(QString value) {
  value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
  value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  return value;
}

// The entry's bytes, read only from a regular file at path itself: a link put there is no
// entry of ours.
bool ReadEntry(const QByteArray& path, QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buffer, n);
  }
  ::close(fd);
  return ok;
}

QString SystemError(const char* what, int error) {
  return QString::fromLatin1(what) + QStringLiteral(": ") +
         QString::fromLocal8Bit(std::strerror(error));
}

// Puts bytes at path as a new file made beside it and renamed over it: whatever stood at the
// name, a link included, is replaced, never written through.
QString ReplaceEntry(const QByteArray& path, const QByteArray& bytes) {
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder_path = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
  const QByteArray name = path.mid(slash + 1);
  const int folder = ::open(folder_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return SystemError("open", errno);
  const QByteArray temporary = "." + name + ".new-" + QByteArray::number(::getpid());
  QString failure;
  // One left by an earlier run of this process id goes first: the new one is made, never
  // opened as found.
  ::unlinkat(folder, temporary.constData(), 0);
  const int fd = ::openat(folder, temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = SystemError("open", errno);
  } else {
    for (qsizetype done = 0; failure.isEmpty() && done < bytes.size();) {
      const ssize_t n =
          ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        failure = SystemError("write", n < 0 ? errno : ENOSPC);
      else
        done += n;
    }
    if (failure.isEmpty() && ::fsync(fd) != 0) failure = SystemError("fsync", errno);
    if (::close(fd) != 0 && failure.isEmpty()) failure = SystemError("close", errno);
    if (failure.isEmpty() &&
        ::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
      failure = SystemError("rename", errno);
    if (!failure.isEmpty()) ::unlinkat(folder, temporary.constData(), 0);
  }
  ::close(folder);
  return failure;
}

}  // namespace

AutostartEntry::AutostartEntry(const QString& path) : path_(path) {}

QString AutostartEntry::DefaultPath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value is invalid by the base-directory rules and is ignored.
  if (base.isEmpty() || QDir::isRelativePath(base))
    base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/autostart/") + EntryName;
}

bool AutostartEntry::Enabled() const {
  QByteArray bytes;
  if (!ReadEntry(QFile::encodeName(path_), bytes)) return false;
  const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  bool in_entry = false, seen_entry = false;
  Flag hidden = Flag::Unset, enabled = Flag::Unset;
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      in_entry = line == QLatin1String("[Desktop Entry]");
      seen_entry = seen_entry || in_entry;
      continue;
    }
    if (!in_entry) continue;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (key == QLatin1String("Hidden")) hidden = ReadFlag(value);
    if (key == QLatin1String("X-GNOME-Autostart-enabled")) enabled = ReadFlag(value);
  }
  return seen_entry && hidden != Flag::True && enabled != Flag::False;
}

QString AutostartEntry::Enable(const QString& program) const {
  const QFileInfo place(path_);
  if (!QDir().mkpath(place.absolutePath()))
    return QStringLiteral("cannot make the folder ") + place.absolutePath();
  const QString text =
      QStringLiteral(
          "[Desktop Entry]\n"
          "Type=Application\n"
          "Version=1.4\n"
          "Name=Snipcard\n"
          "Comment=Keep reusable text snippets and put the one you pick on the clipboard\n"
          "Icon=snipcard\n") +
      // Once the program is removed, the desktop passes the entry by without a word.
      QStringLiteral("TryExec=") + KeyFileString(program) + QLatin1Char('\n') +
      QStringLiteral("Exec=") + KeyFileString(ExecArgument(program)) + QLatin1Char(' ') +
      QLatin1String(Option) + QLatin1Char('\n') +
      QStringLiteral(
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n");
  return ReplaceEntry(QFile::encodeName(path_), text.toUtf8());
}

QString AutostartEntry::Disable() const {
  QFile file(path_);
  if (!file.exists() || file.remove()) return {};
  return file.errorString();
}

void AutostartEntry::AdoptEarlierName() const {
  const QByteArray earlier =
      QFile::encodeName(QFileInfo(path_).absolutePath() + QLatin1Char('/') + EarlierEntryName);
  const QByteArray current = QFile::encodeName(path_);
  if (earlier == current) return;
  // The rename never replaces an entry of the new name that the user made meanwhile, and
  // moves a link as the link it is.
  const int moved =
      renameat2(AT_FDCWD, earlier.constData(), AT_FDCWD, current.constData(), RENAME_NOREPLACE);
  if (moved != 0 && errno == EEXIST) unlink(earlier.constData());
}

QString AutostartEntry::InstalledLauncher() {
  QString launcher = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/" SNIPCARD_LAUNCHER_FROM_PROGRAM));
  // A program run from its build tree has no launcher beside it: the one on PATH is then
  // the best guess, as it is for the application menu's entry.
  const QFileInfo found(launcher);
  if (found.isFile() && found.isExecutable()) return launcher;
  return QStringLiteral("snipcard");
}

QString AutostartEntry::ExecArgument(const QString& program) {
  static const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = program.isEmpty();
  for (QChar c : program) quote = quote || Reserved.contains(c);
  QString argument;
  if (quote) {
    argument = QLatin1Char('"');
    for (QChar c : program) {
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') argument += QLatin1Char('\\');
      argument += c;
    }
    argument += QLatin1Char('"');
  } else {
    argument = program;
  }
  // A lone "%" would start a field code.
  argument.replace(QLatin1Char('%'), QLatin1String("%%"));
  return argument;
}
