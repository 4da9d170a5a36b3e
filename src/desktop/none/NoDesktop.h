#pragma once

#include "desktop/Desktop.h"

// The desktop where the program runs on neither X11 nor Wayland (the offscreen platform, a
// platform of the user's choice): no summoning key, no other program's window, nothing typed.
// The tray and the autostart entry are the session bus's and the user's files, as everywhere.
class NoDesktop : public Desktop {
 public:
  Session Kind() const override { return Session::Other; }
  void SetShortcut(const QString&) override {}
  WindowId ActiveWindow() const override { return 0; }
  void BringForward(QWidget&, const SummonRequest&) override {}
  void Activate(WindowId) override {}
  bool CanPaste() const override { return false; }
  bool SendPaste() override { return false; }
};
