#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <memory>

#include "WlrootsConnection.h"
#include "desktop/portal/PortalDesktop.h"

// The desktop of a program on Qt's Wayland platform under a wlroots compositor (sway,
// Hyprland, river, labwc): as on any Wayland desktop, the key is the portal's and a
// launcher's token brings the window forward; besides, the compositor lists every program's
// windows, activates any of them when asked, and takes keys from a virtual keyboard. So a
// summon knows the window it came from and gives it the focus back, and the paste is typed.
class WlrootsDesktop : public PortalDesktop {
 public:
  explicit WlrootsDesktop(std::unique_ptr<WlrootsConnection> connection);
  ~WlrootsDesktop() override;

  WindowId ActiveWindow() const override;
  bool Ours(WindowId window) const override;
  void BringForward(QWidget& window, const SummonRequest& request) override;
  void Activate(WindowId window) override;
  bool CanPaste() const override { return true; }
  bool SendPaste() override;

 private:
  // The toplevel that shows window: one of this program's, with its title.
  WlrootsConnection::Id ToplevelOf(const QWidget& window) const;
  // Activates the window waiting to come forward, once the compositor lists it.
  void ForwardWaiting();

  std::unique_ptr<WlrootsConnection> connection_;
  QSocketNotifier notifier_;
  QPointer<QWidget> waiting_;
  QElapsedTimer waiting_since_;
};
