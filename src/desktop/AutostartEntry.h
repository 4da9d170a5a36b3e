#pragma once

#include <QString>

// The user's autostart entry of Snipcard,
// $XDG_CONFIG_HOME/autostart/io.github.snipcard.Snipcard.desktop: the desktop starts what it
// names at login. The desktop's own startup settings may turn it off without removing it
// (Hidden=true, or X-GNOME-Autostart-enabled=false), so whether it is on is read from the file
// each time it is asked. Only the user's own folder is written, never the system-wide one.
class AutostartEntry {
 public:
  // The entry at path; nothing is read or written before it is asked.
  explicit AutostartEntry(const QString& path = DefaultPath());

  // $XDG_CONFIG_HOME/autostart/io.github.snipcard.Snipcard.desktop, with ~/.config for an
  // unset or relative XDG_CONFIG_HOME.
  static QString DefaultPath();
  QString Path() const { return path_; }

  // The option that only the entry's command line carries: the run was started at login.
  static constexpr const char* Option = "--autostart";

  // Whether the desktop starts the entry at login: the file is there, is a desktop entry,
  // and neither Hidden nor X-GNOME-Autostart-enabled turns it off. Desktops read these two
  // keys of the [Desktop Entry] group only, as booleans ("true" or "false").
  bool Enabled() const;
  // Writes the entry, making its folder: it runs program with Option. Returns an empty
  // string on success, else what went wrong.
  QString Enable(const QString& program = InstalledLauncher()) const;
  // Removes the file; one that is not there is fine. Returns an empty string on success,
  // else what went wrong.
  QString Disable() const;
  // Takes over the entry of the name Snipcard had before (local.snipcard.Snipcard.desktop in
  // the same folder): renamed to this one's, or removed when this one is there already, so
  // that login starts Snipcard once. Nothing happens when there is none.
  void AdoptEarlierName() const;

  // The launcher installed beside this program (bin/snipcard for libexec/snipcard/snipcard),
  // as an absolute path, when it is there; else "snipcard", found on PATH as the desktop
  // entry's own command is.
  static QString InstalledLauncher();
  // program as one argument of a desktop entry's Exec key: quoted when it holds a space or
  // another reserved character, with "%" written as "%%".
  static QString ExecArgument(const QString& program);

 private:
  QString path_;
};
