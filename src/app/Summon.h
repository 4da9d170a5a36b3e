#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "desktop/Desktop.h"
#include "desktop/SummonRequest.h"

class MainWindow;
class UserSettings;

// Brings the main window forward from any program, and back: a summon remembers the window
// that was active and the window's own state, and focuses the entry list's field. The entry
// chosen next is on the clipboard as a pick leaves it, and the window that was active gets
// the focus back; where the desktop can type into it, with "Paste Into the Previous Program"
// on and a body the pick put on the clipboard, that body goes into the primary selection too
// and Shift+Insert is typed into that window once it is active (on a desktop that names no
// window, once this program lost the keyboard). Esc gives the focus back without a paste. Either
// way the window is then as it was (minimized again, say).
class Summoner : public QObject {
 public:
  // desktop must outlive the summoner.
  Summoner(MainWindow& window, UserSettings& settings, Desktop& desktop);

  // told, when given, is called once the window is active (true), or when it is not within
  // a second (false): the desktop kept it from coming forward, and it asks for attention.
  void Summon(const SummonRequest& request, std::function<void(bool forward)> told = {});

 private:
  // The summon is over: the window as it was, the focus back where it was; with a body (the
  // text the pick put on the clipboard), that body typed in there once that window is active.
  void GiveBack(const QString& body);
  void PasteWhenActive();
  // Whether the window (or a box of ours) is the active one: the desktop's word where it
  // names the active window, else Qt's.
  bool Forward() const;
  // Tells those waiting once the window is forward or the wait is over; when the desktop kept
  // the window from coming forward, it asks for attention instead.
  void WatchForward();

  MainWindow& window_;
  UserSettings& settings_;
  Desktop& desktop_;
  Desktop::WindowId previous_ = 0;
  // The summon came from another program's window that the desktop does not name.
  bool unnamed_previous_ = false;
  bool was_minimized_ = false;
  bool was_hidden_ = false;
  QTimer wait_;
  int tries_ = 0;
  QTimer forward_poll_;
  QDeadlineTimer forward_limit_;
  std::vector<std::function<void(bool forward)>> waiting_;
};
