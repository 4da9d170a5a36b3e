#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QKeySequence>
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/qt/X11Desktop.h"

class PortalShortcut;

// The key that summons Snipcard from any program, where the desktop lets a program have one:
// on an X11 session a grab on the root window (never on XWayland in a Wayland session, where
// it would fire only while an X11 window has the focus); on a Wayland session whose portal
// offers global shortcuts, a shortcut bound through the portal. Elsewhere it does nothing.
class GlobalShortcut : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit GlobalShortcut(QObject* parent = nullptr);
  ~GlobalShortcut() override;

  // Makes keys (QKeySequence's portable text; empty: none) the shortcut, in place of the one
  // before.
  void SetKeys(const QString& keys);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 Q_SIGNALS:
  // The shortcut was pressed: time is the X server's time of the press (0 when unknown), token
  // the activation token that came with it (Wayland).
  void activated(std::uint32_t time, const QByteArray& token);
  // Another program holds keys: the grab failed.
  void taken(const QString& keys);

 private:
  std::optional<X11Key> grabbed_;
  std::unique_ptr<PortalShortcut> portal_;
  bool filtering_ = false;
};
