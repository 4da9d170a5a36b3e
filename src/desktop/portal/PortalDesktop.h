#pragma once

#include <memory>

#include "desktop/Desktop.h"

class PortalPaste;
class PortalShortcut;

// The desktop of a program on Qt's Wayland platform: the summoning key bound through the
// desktop portal where it offers global shortcuts, a window brought forward with the
// launcher's activation token, and the paste typed through the portal's RemoteDesktop where
// it offers that. No window of another program is known: the paste goes to the one that has
// the keyboard once this program's windows lost it.
class PortalDesktop : public Desktop {
 public:
  PortalDesktop();
  ~PortalDesktop() override;

  Session Kind() const override { return Session::Wayland; }
  void SetShortcut(const QString& keys) override;
  WindowId ActiveWindow() const override { return 0; }
  void BringForward(QWidget& window, const SummonRequest& request) override;
  void Activate(WindowId) override {}
  bool CanPaste() const override;
  bool SendPaste() override;
  void SetPasteGrant(const QString& grant) override;

 private:
  std::unique_ptr<PortalPaste> paste_;
  std::unique_ptr<PortalShortcut> portal_;
};
