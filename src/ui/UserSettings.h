#pragma once

#include <QSettings>
#include <QSize>
#include <QString>

// The settings that belong to the user rather than to a book: how Snipcard is reached and
// how it ends, the same for every data folder. They live in an INI file of their own,
// $XDG_CONFIG_HOME/snipcard/snipcard.conf, so that the data folder's files keep their
// formats. A key missing or unreadable gives its default; a setting is written at once.
class UserSettings {
 public:
  // The settings in the file at path; nothing is read or made before a value is asked.
  explicit UserSettings(const QString& path = DefaultPath());

  // $XDG_CONFIG_HOME/snipcard/snipcard.conf, with ~/.config for an unset or relative
  // XDG_CONFIG_HOME.
  static QString DefaultPath();
  QString Path() const { return settings_.fileName(); }

  // The key sequence that summons Snipcard from any program, in QKeySequence's portable
  // text; empty when the user turned the shortcut off.
  QString Shortcut() const;
  bool SetShortcut(const QString& keys);

  // Whether a pick after a summon pastes into the program that was active before.
  bool PasteIntoPreviousProgram() const;
  bool SetPasteIntoPreviousProgram(bool on);

  // What the desktop granted for the paste into another program, to be shown at the next
  // start (a portal's restore token); empty when none.
  QString PasteGrant() const;
  bool SetPasteGrant(const QString& grant);

  // Whether closing the window leaves Snipcard running in the tray.
  bool KeepInTrayWhenClosed() const;
  bool SetKeepInTrayWhenClosed(bool on);

  // The big display's outer size as the user left it; empty when never stored.
  QSize BigDisplaySize() const;
  bool SetBigDisplaySize(const QSize& size);

  // Whether a command that finds scard.txt changed by another program merges the two versions
  // entry by entry (on unless turned off).
  bool MergeOutsideChanges() const;
  bool SetMergeOutsideChanges(bool on);

  // Takes in what another run wrote to the file since.
  void Reread() { settings_.sync(); }

  // The setters return false when the file could not be written; the value holds for this
  // run all the same.

 private:
  bool Write(const QString& key, const QVariant& value);

  mutable QSettings settings_;
};
