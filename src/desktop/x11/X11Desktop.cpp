#include "X11Desktop.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QWidget>

#include "desktop/portal/PortalPaste.h"
#include "desktop/portal/PortalShortcut.h"

X11Desktop::X11Desktop(bool x11_session) : x11_session_(x11_session) {
  if (x11_session_) return;
  portal_paste_ = std::make_unique<PortalPaste>();
  connect(portal_paste_.get(), &PortalPaste::restoreTokenChanged, this,
          &Desktop::pasteGrantChanged);
}

X11Desktop::~X11Desktop() {
  if (grabbed_) X11UngrabKey(*grabbed_);
  if (filtering_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11Desktop::SetShortcut(const QString& keys) {
  if (x11_session_) {
    Grab(keys);
    return;
  }
  // A portal that comes to the bus later gets the key then.
  if (!portal_) {
    portal_ = std::make_unique<PortalShortcut>();
    connect(portal_.get(), &PortalShortcut::activated, this,
            [this](const QByteArray& token) { Q_EMIT shortcutPressed(0, token); });
  }
  portal_->Bind(QKeySequence(keys, QKeySequence::PortableText));
}

void X11Desktop::Grab(const QString& keys) {
  if (grabbed_) X11UngrabKey(*grabbed_);
  grabbed_.reset();
  const QKeySequence sequence(keys, QKeySequence::PortableText);
  if (sequence.isEmpty()) return;
  std::optional<X11Key> key = X11KeyOf(sequence);
  if (!key || !X11GrabKey(*key)) {
    Q_EMIT shortcutTaken(keys);
    return;
  }
  grabbed_ = key;
  if (!filtering_) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    filtering_ = true;
  }
}

bool X11Desktop::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  std::uint32_t time = 0;
  if (grabbed_ && type == "xcb_generic_event_t" && X11IsKeyPress(message, *grabbed_, &time)) {
    Q_EMIT shortcutPressed(time, {});
    return true;
  }
  return false;
}

void X11Desktop::BringForward(QWidget& window, const SummonRequest& request) {
  // The time of the user's action lets the window manager's focus-stealing prevention see
  // that the user asked for the window. Without one (a portal's shortcut, a launcher that
  // gave no startup id) the request is made as a pager makes it: the user did ask.
  std::uint32_t time = request.time;
  if (!time) time = StartupIdTime(request.startup_id).value_or(0);
  const auto id = static_cast<std::uint32_t>(window.winId());
  X11ActivateWindow(id, time, time == 0);
  X11CompleteStartup(id, request.startup_id);
}

void X11Desktop::Activate(WindowId window) {
  X11ActivateWindow(static_cast<std::uint32_t>(window), 0, true);
}

bool X11Desktop::CanPaste() const {
  return portal_paste_ ? portal_paste_->Offered() : X11CanSendKeys();
}

bool X11Desktop::SendPaste() {
  return portal_paste_ ? portal_paste_->SendShiftInsert() : X11SendShiftInsert();
}

void X11Desktop::SetPasteGrant(const QString& grant) {
  if (portal_paste_) portal_paste_->SetRestoreToken(grant);
}
