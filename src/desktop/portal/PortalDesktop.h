#pragma once

#include <memory>

#include "desktop/Desktop.h"

class PortalShortcut;

// The desktop of a program on Qt's Wayland platform: the summoning key bound through the
// desktop portal where it offers global shortcuts, a window brought forward with the
// launcher's activation token. No window of another program is known, and nothing is typed
// into one: the user pastes.
class PortalDesktop : public Desktop {
 public:
  PortalDesktop();
  ~PortalDesktop() override;

  Session Kind() const override { return Session::Wayland; }
  void SetShortcut(const QString& keys) override;
  WindowId ActiveWindow() const override { return 0; }
  void BringForward(QWidget& window, const SummonRequest& request) override;
  void Activate(WindowId) override {}
  bool CanPaste() const override { return false; }
  bool SendPaste() override { return false; }

 private:
  std::unique_ptr<PortalShortcut> portal_;
};
