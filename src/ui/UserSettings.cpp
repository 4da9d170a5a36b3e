#include "UserSettings.h"

#include <QDir>

namespace {
const QString ShortcutKey = QStringLiteral("Summon/Shortcut");
const QString PasteKey = QStringLiteral("Summon/PasteIntoPreviousProgram");
const QString PasteGrantKey = QStringLiteral("Summon/PasteGrant");
const QString KeepInTrayKey = QStringLiteral("Tray/KeepInTrayWhenClosed");
const QString BigSizeKey = QStringLiteral("Window/BigDisplaySize");
const QString MergeKey = QStringLiteral("Book/MergeOutsideChanges");

// The default summoning key.
const QString DefaultShortcut = QStringLiteral("Ctrl+Alt+Ins");
}  // namespace

UserSettings::UserSettings(const QString& path) : settings_(path, QSettings::IniFormat) {}

QString UserSettings::DefaultPath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value is invalid by the base-directory rules and is ignored.
  if (base.isEmpty() || QDir::isRelativePath(base))
    base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/snipcard/snipcard.conf");
}

bool UserSettings::Write(const QString& key, const QVariant& value) {
  settings_.setValue(key, value);
  settings_.sync();
  return settings_.status() == QSettings::NoError;
}

QString UserSettings::Shortcut() const {
  return settings_.value(ShortcutKey, DefaultShortcut).toString();
}

bool UserSettings::SetShortcut(const QString& keys) {
  return Write(ShortcutKey, keys);
}

bool UserSettings::PasteIntoPreviousProgram() const {
  return settings_.value(PasteKey, true).toBool();
}

bool UserSettings::SetPasteIntoPreviousProgram(bool on) {
  return Write(PasteKey, on);
}

QString UserSettings::PasteGrant() const {
  return settings_.value(PasteGrantKey).toString();
}

bool UserSettings::SetPasteGrant(const QString& grant) {
  return Write(PasteGrantKey, grant);
}

bool UserSettings::KeepInTrayWhenClosed() const {
  return settings_.value(KeepInTrayKey, false).toBool();
}

bool UserSettings::SetKeepInTrayWhenClosed(bool on) {
  return Write(KeepInTrayKey, on);
}

QSize UserSettings::BigDisplaySize() const {
  const QSize size = settings_.value(BigSizeKey).toSize();
  return size.isValid() ? size : QSize();
}

bool UserSettings::SetBigDisplaySize(const QSize& size) {
  return Write(BigSizeKey, size);
}

bool UserSettings::MergeOutsideChanges() const {
  return settings_.value(MergeKey, true).toBool();
}

bool UserSettings::SetMergeOutsideChanges(bool on) {
  return Write(MergeKey, on);
}
