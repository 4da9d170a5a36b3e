#include "TopLevelWindow.h"

#include <QEvent>

namespace {

constexpr Qt::WindowFlags FramedFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr Qt::WindowFlags BorderlessFlags = Qt::Window | Qt::FramelessWindowHint;

}  // namespace

TopLevelWindow::TopLevelWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowFlags(FramedFlags);
}

void TopLevelWindow::MoveTo(int left, int top) { move(left, top); }

void TopLevelWindow::SetOuterSize(int width, int height) {
  outer_ = QSize(width, height);
  ApplyOuterSize();
}

QSize TopLevelWindow::FrameExtra() const {
  if (!Framed()) return QSize(0, 0);
  QSize extra = frameGeometry().size() - geometry().size();
  // Until the window manager has framed a shown window, the last frame seen stands in.
  return extra.isEmpty() && !last_framed_extra_.isEmpty() ? last_framed_extra_ : extra;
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
    QSize extra = Framed() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    if (extra != frame_extra_) ApplyOuterSize();  // the frame came or went
    else if (type == QEvent::Resize && isVisible()) outer_ = frameGeometry().size();  // the user
  }
  return handled;
}

void TopLevelWindow::ChangeFlags(Qt::WindowFlags flags) {
  if (flags == windowFlags()) return;
  QPoint place = frameGeometry().topLeft();
  bool shown = isVisible();
  setWindowFlags(flags);
  move(place);
  ApplyOuterSize();
  if (shown) show();
}

void TopLevelWindow::SetFramed(bool framed) {
  Qt::WindowFlags stacking = windowFlags() & Qt::WindowStaysOnTopHint;
  ChangeFlags((framed ? FramedFlags : BorderlessFlags) | stacking);
}

void TopLevelWindow::SetStaysOnTop(bool on_top) {
  ChangeFlags(on_top ? windowFlags() | Qt::WindowStaysOnTopHint
                     : windowFlags() & ~Qt::WindowStaysOnTopHint);
}
