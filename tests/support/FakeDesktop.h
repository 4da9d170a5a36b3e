#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "desktop/Desktop.h"

// A desktop that records what the program asks of it and does what a test says: which window
// is active, whether keys can be typed into it, whether a tray is there, which keys another
// program holds. Activating a window, or bringing one of ours forward, makes it the active one,
// as a window manager would.
class FakeDesktop : public Desktop {
 public:
  Session Kind() const override { return Session::X11; }

  void SetShortcut(const QString& keys) override {
    shortcuts.push_back(keys);
    if (!keys.isEmpty() && taken_keys.contains(keys)) Q_EMIT shortcutTaken(keys);
  }
  WindowId ActiveWindow() const override { return active; }
  bool Ours(WindowId window) const override {
    return std::find(own.begin(), own.end(), window) != own.end() || Desktop::Ours(window);
  }
  void BringForward(QWidget& window, const SummonRequest& request) override {
    brought_forward.push_back(&window);
    requests.push_back(request);
    if (comes_forward) active = window.internalWinId();
  }
  void Activate(WindowId window) override {
    activated.push_back(window);
    active = window;
  }
  bool CanPaste() const override { return can_paste; }
  bool SendPaste() override {
    pasted_into.push_back(active);
    return can_paste;
  }
  void SetPasteGrant(const QString& grant) override { paste_grants.push_back(grant); }
  void WatchTray() override { watching_tray = true; }
  bool TrayAvailable() const override { return tray; }
  AutostartEntry Autostart() const override { return AutostartEntry(autostart_path); }

  // The user presses the summoning key.
  void PressShortcut(std::uint32_t time = 0) { Q_EMIT shortcutPressed(time, {}); }
  // The desktop grants the paste, for the next run to show.
  void GrantPaste(const QString& grant) { Q_EMIT pasteGrantChanged(grant); }
  // A tray comes or goes.
  void SetTray(bool available) {
    tray = available;
    Q_EMIT trayAvailabilityChanged(available);
  }

  // What a test sets.
  WindowId active = 0;
  // Windows the desktop names as this program's own, beside those Qt knows by their ids.
  std::vector<WindowId> own;
  bool can_paste = true;
  // Whether a window brought forward becomes the active one; not where focus-stealing
  // prevention keeps it back.
  bool comes_forward = true;
  bool tray = false;
  QStringList taken_keys;
  QString autostart_path = AutostartEntry::DefaultPath();

  // What the program asked.
  QStringList shortcuts;
  std::vector<QWidget*> brought_forward;
  std::vector<SummonRequest> requests;
  std::vector<WindowId> activated;
  std::vector<WindowId> pasted_into;
  QStringList paste_grants;
  bool watching_tray = false;
};
