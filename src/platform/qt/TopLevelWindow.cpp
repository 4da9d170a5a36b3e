#include "TopLevelWindow.h"

#include <QEvent>
#include <QWindow>

namespace {

constexpr Qt::WindowFlags CaptionOnlyFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags BorderlessFlags = Qt::Window | Qt::FramelessWindowHint;
constexpr int SettleInterval = 20;  // milliseconds
constexpr int SettleTicks = 50;

}  // namespace

TopLevelWindow::TopLevelWindow() : TopLevelWindow(CaptionOnlyFlags) {}

TopLevelWindow::TopLevelWindow(Qt::WindowFlags framed_flags)
    : QMainWindow(nullptr), framed_flags_(framed_flags) {
  setWindowFlags(framed_flags_);
  settle_.setInterval(SettleInterval);
  connect(&settle_, &QTimer::timeout, this, [this] { SettleFrame(); });
}

void TopLevelWindow::MoveTo(int left, int top) {
  move(left, top);
}

void TopLevelWindow::SetOuterSize(int width, int height) {
  outer_ = QSize(width, height);
  ApplyOuterSize();
}

QSize TopLevelWindow::MeasuredFrame() const {
  return frameGeometry().size() - geometry().size();
}

QSize TopLevelWindow::FrameExtra() const {
  QSize extra = MeasuredFrame();
  // Until the window manager has framed a framed window, the last frame seen stands in.
  if (Framed() && extra.isEmpty() && !last_framed_extra_.isEmpty()) return last_framed_extra_;
  return extra;
}

void TopLevelWindow::ApplyOuterSize() {
  if (outer_.isEmpty()) return;
  applying_ = true;
  frame_extra_ = FrameExtra();
  if (Framed() && !frame_extra_.isEmpty()) last_framed_extra_ = frame_extra_;
  resize(outer_ - frame_extra_);
  applying_ = false;
}

bool TopLevelWindow::event(QEvent* event) {
  QEvent::Type type = event->type();
  // Only these events are looked at afterwards: another one may delete the window.
  if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
    return QMainWindow::event(event);
  bool handled = QMainWindow::event(event);
  if (!applying_) {
    QSize extra = MeasuredFrame();
    if (extra != frame_extra_)
      ApplyOuterSize();  // the frame came or went
    else if (type == QEvent::Resize && isVisible())
      outer_ = frameGeometry().size();  // the user
  }
  return handled;
}

void TopLevelWindow::ChangeFlags(Qt::WindowFlags flags) {
  if (flags == windowFlags()) return;
  QWindow* window = windowHandle();
  if (!window) {
    setWindowFlags(flags);
    return;
  }
  // Told to the existing window, the change keeps it shown where it is; QWidget's own
  // setWindowFlags would hide it and let the window manager place it anew.
  overrideWindowFlags(flags);
  window->setFlags(flags);
  ApplyOuterSize();
  // The window manager adds or removes the frame a moment later, telling nobody but the
  // frame's extents; watch them for a while so that the outer frame keeps its place and size.
  settle_place_ = frameGeometry().topLeft();
  settle_frame_ = MeasuredFrame();
  settle_ticks_ = 0;
  settle_.start();
}

void TopLevelWindow::SettleFrame() {
  if (MeasuredFrame() != settle_frame_) {
    settle_.stop();
    move(settle_place_);
    ApplyOuterSize();
  } else if (++settle_ticks_ >= SettleTicks) {
    settle_.stop();
  }
}

void TopLevelWindow::SetFramed(bool framed) {
  Qt::WindowFlags stacking = windowFlags() & Qt::WindowStaysOnTopHint;
  ChangeFlags((framed ? framed_flags_ : BorderlessFlags) | stacking);
}

void TopLevelWindow::SetStaysOnTop(bool on_top) {
  ChangeFlags(on_top ? windowFlags() | Qt::WindowStaysOnTopHint
                     : windowFlags() & ~Qt::WindowStaysOnTopHint);
}
