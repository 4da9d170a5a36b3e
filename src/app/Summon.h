#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

class MainWindow;
class UserSettings;

// How a summon came: the activation token a Wayland launcher gave (XDG_ACTIVATION_TOKEN),
// the startup id an X11 one gave (DESKTOP_STARTUP_ID), and the X server time of the key
// press that summoned (0 when not known).
struct SummonRequest {
  QByteArray activation_token;
  QByteArray startup_id;
  std::uint32_t time = 0;
};

// Brings the main window forward from any program, and back: a summon remembers the window
// that was active and the window's own state, and focuses the entry list's field. The entry
// chosen next is on the clipboard as a pick leaves it, and the window that was active gets
// the focus back; in an X11 session, with "Paste Into the Previous Program" on and a body
// the pick put on the clipboard, that body goes into the primary selection too and
// Shift+Insert is typed into that window once it is active. Esc gives the focus back without
// a paste. Either way the window is then as it was (minimized again, say).
class Summoner : public QObject {
 public:
  Summoner(MainWindow& window, UserSettings& settings);

  void Summon(const SummonRequest& request);

 private:
  // The summon is over: the window as it was, the focus back where it was; with a body (the
  // text the pick put on the clipboard), that body typed in there once that window is active.
  void GiveBack(const QString& body);
  void PasteWhenActive();
  // When the desktop kept the window from coming forward, it asks for attention instead.
  void AlertUnlessActive();

  MainWindow& window_;
  UserSettings& settings_;
  std::uint32_t previous_ = 0;
  bool was_minimized_ = false;
  bool was_hidden_ = false;
  QTimer wait_;
  int tries_ = 0;
};
