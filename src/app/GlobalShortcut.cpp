#include "GlobalShortcut.h"

#include <QCoreApplication>

#include "PortalShortcut.h"

GlobalShortcut::GlobalShortcut(QObject* parent) : QObject(parent) {}

GlobalShortcut::~GlobalShortcut() {
  if (grabbed_) X11UngrabKey(*grabbed_);
  if (filtering_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void GlobalShortcut::SetKeys(const QString& keys) {
  if (grabbed_) X11UngrabKey(*grabbed_);
  grabbed_.reset();
  const QKeySequence sequence(keys, QKeySequence::PortableText);
  if (RunsOnX11() && X11Session()) {
    if (sequence.isEmpty()) return;
    std::optional<X11Key> key = X11KeyOf(sequence);
    if (!key || !X11GrabKey(*key)) {
      Q_EMIT taken(keys);
      return;
    }
    grabbed_ = key;
    if (!filtering_) {
      QCoreApplication::instance()->installNativeEventFilter(this);
      filtering_ = true;
    }
    return;
  }
  if (X11Session()) return;
  // A Wayland session: the portal, when it offers global shortcuts.
  if (!portal_ && PortalShortcut::Offered()) {
    portal_ = std::make_unique<PortalShortcut>();
    connect(portal_.get(), &PortalShortcut::activated, this,
            [this](const QByteArray& token) { Q_EMIT activated(0, token); });
  }
  if (portal_) portal_->Bind(sequence);
}

bool GlobalShortcut::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  std::uint32_t time = 0;
  if (grabbed_ && type == "xcb_generic_event_t" && X11IsKeyPress(message, *grabbed_, &time)) {
    Q_EMIT activated(time, {});
    return true;
  }
  return false;
}
