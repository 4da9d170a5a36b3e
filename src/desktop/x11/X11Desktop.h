#pragma once

#include <QAbstractNativeEventFilter>
#include <memory>
#include <optional>

#include "X11Calls.h"
#include "desktop/Desktop.h"

class PortalPaste;
class PortalShortcut;

// The desktop of a program on Qt's xcb platform. In an X11 session: the summoning key grabbed
// on the root window, windows activated by _NET_ACTIVE_WINDOW, and the paste typed with XTEST.
// On XWayland inside a Wayland session a grab would fire only while an X11 window has the
// focus and keys reach X11 windows alone: there the key is the portal's, and so is the paste,
// where the portal offers RemoteDesktop.
class X11Desktop : public Desktop, public QAbstractNativeEventFilter {
 public:
  // x11_session: the session is an X11 one, not Wayland's with XWayland.
  explicit X11Desktop(bool x11_session);
  ~X11Desktop() override;

  Session Kind() const override { return x11_session_ ? Session::X11 : Session::Wayland; }
  void SetShortcut(const QString& keys) override;
  WindowId ActiveWindow() const override { return X11ActiveWindow(); }
  void BringForward(QWidget& window, const SummonRequest& request) override;
  void Activate(WindowId window) override;
  bool CanPaste() const override;
  bool SendPaste() override;
  void SetPasteGrant(const QString& grant) override;
  bool ClipboardAnswers(int timeout_ms) override { return X11ClipboardAnswers(timeout_ms); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  void Grab(const QString& keys);

  const bool x11_session_;
  std::optional<X11Key> grabbed_;
  std::unique_ptr<PortalShortcut> portal_;
  std::unique_ptr<PortalPaste> portal_paste_;
  bool filtering_ = false;
};
