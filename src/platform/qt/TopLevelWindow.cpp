/*
 * Keeps a top-level window's outer frame, not its client area, at a requested place and size.
 * MoveTo, SetOuterSize and SetOuterGeometry store place_ and outer_. ApplyGeometry then sets the
 * client geometry by removing the frame margins. event() carries moves and resizes by the user
 * back into those fields, and reapplies them when the margins change. The window manager adds or
 * removes its frame only some time after a show or a flag change, so the margins are polled for a
 * while afterwards. Flag changes go to the existing native window, so a shown window is restyled
 * in place.
 */
#include "TopLevelWindow.h"

#include <QEvent>
#include <QWindow>

namespace {

constexpr Qt::WindowFlags CaptionOnlyFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags BorderlessFlags = Qt::Window | Qt::FramelessWindowHint;
constexpr int WatchInterval = 20;  // milliseconds
// 100 ticks of 20 ms: the frame is watched for two seconds after each show or restyle.
constexpr int WatchTicks = 100;

}  // namespace

void FocusAndActivate(QWidget* widget) {
  // Activation is asked for only when the window is not active already; the focus is set either
  // way.
  if (!widget->window()->isActiveWindow()) widget->window()->activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
}

TopLevelWindow::TopLevelWindow() : TopLevelWindow(CaptionOnlyFlags) {}

TopLevelWindow::TopLevelWindow(Qt::WindowFlags framed_flags)
    : QMainWindow(nullptr), framed_flags_(framed_flags) {
  setWindowFlags(framed_flags_);
  frame_watch_.setInterval(WatchInterval);
  connect(&frame_watch_, &QTimer::timeout, this, [this] { CheckFrame(); });
}

void TopLevelWindow::WatchFrame() {
  watch_ticks_ = 0;
  frame_watch_.start();
}

void TopLevelWindow::CheckFrame() {
  // The geometry is reapplied only when the margins differ from those last applied, so a late
  // frame shifts the client area while the outer frame stays put.
  if (Margins() != applied_) ApplyGeometry();
  if (++watch_ticks_ >= WatchTicks) frame_watch_.stop();
}

QMargins TopLevelWindow::Margins() const {
  if (!Framed()) return QMargins();
  QMargins reported = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  // All-zero margins on a framed window are taken as the frame not known yet, and the last frame
  // seen stands in; before any frame has been seen that is zero.
  return reported.isNull() ? last_framed_ : reported;
}

QRect TopLevelWindow::OuterGeometry() const {
  // While ApplyGeometry runs, the margins it is applying are used, so events raised by its
  // setGeometry agree with it.
  return geometry().marginsAdded(applying_ ? applied_ : Margins());
}

void TopLevelWindow::MoveTo(int left, int top) {
  place_ = QPoint(left, top);
  ApplyGeometry();
}

void TopLevelWindow::SetOuterSize(int width, int height) {
  outer_ = QSize(width, height);
  ApplyGeometry();
}

void TopLevelWindow::SetOuterGeometry(const QRect& outer) {
  place_ = outer.topLeft();
  outer_ = outer.size();
  ApplyGeometry();
}

void TopLevelWindow::ApplyGeometry() {
  QMargins margins = Margins();
  // Only a real frame is remembered, so a borderless spell or an unframed moment does not erase
  // it.
  if (Framed() && !margins.isNull()) last_framed_ = margins;
  applied_ = margins;
  // applying_ tells event() that the coming move and resize come from here and are not the user's.
  applying_ = true;
  setGeometry(
      QRect(place_, outer_.isEmpty() ? OuterGeometry().size() : outer_).marginsRemoved(margins));
  applying_ = false;
}

bool TopLevelWindow::event(QEvent* event) {
  QEvent::Type type = event->type();
  // Only these events are looked at afterwards: another one may delete the window.
  if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
    return QMainWindow::event(event);
  bool handled = QMainWindow::event(event);
  // Events from ApplyGeometry's own setGeometry must not overwrite place_ and outer_ with
  // in-between values.
  if (applying_) return handled;
  if (type == QEvent::Show) WatchFrame();
  if (Margins() != applied_) {
    ApplyGeometry();  // the frame came, went or changed: the outer frame stays
  } else if (isVisible()) {
    // Moved or resized by the user or the window manager.
    QRect outer = geometry().marginsAdded(applied_);
    place_ = outer.topLeft();
    // A move keeps the stored size; events while the window is hidden change neither field.
    if (type == QEvent::Resize) outer_ = outer.size();
  }
  return handled;
}

void TopLevelWindow::ChangeFlags(Qt::WindowFlags flags) {
  // Equal flags change nothing: no geometry is reapplied and no watch starts.
  if (flags == windowFlags()) return;
  QWindow* window = windowHandle();
  if (!window) {
    setWindowFlags(flags);
    ApplyGeometry();
    return;
  }
  // Told to the existing window, the change keeps it shown where it is; QWidget's own
  // setWindowFlags would hide it and let the window manager place it anew.
  overrideWindowFlags(flags);
  window->setFlags(flags);
  ApplyGeometry();
  WatchFrame();
}

void TopLevelWindow::SetFramed(bool framed) {
  // The stay-on-top bit carries over when switching between framed and borderless.
  Qt::WindowFlags stacking = windowFlags() & Qt::WindowStaysOnTopHint;
  ChangeFlags((framed ? framed_flags_ : BorderlessFlags) | stacking);
}

void TopLevelWindow::SetStaysOnTop(bool on_top) {
  ChangeFlags(on_top ? windowFlags() | Qt::WindowStaysOnTopHint
                     : windowFlags() & ~Qt::WindowStaysOnTopHint);
}
