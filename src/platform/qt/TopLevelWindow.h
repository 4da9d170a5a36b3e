#pragma once

#include <QMainWindow>
#include <QTimer>

// A main window whose place and size are those of its outer frame, whose frame style and
// stacking can change while it is shown, and that keeps its outer size when the window
// manager's frame arrives or goes.
class TopLevelWindow : public QMainWindow {
 public:
  // A window whose frame, when it has one, carries the caption and no buttons.
  TopLevelWindow();
  // A window whose frame is made with framed_flags.
  explicit TopLevelWindow(Qt::WindowFlags framed_flags);

  // Left and top edge of the outer frame.
  int Left() const { return frameGeometry().x(); }
  int Top() const { return frameGeometry().y(); }
  // Outer size.
  int OuterWidth() const { return outer_.width(); }
  int OuterHeight() const { return outer_.height(); }

  void MoveTo(int left, int top);
  void SetOuterSize(int width, int height);
  void SetOuterHeight(int height) { SetOuterSize(outer_.width(), height); }

  // Framed: a sizeable border and a title bar as the window was made with.
  // Borderless: no border, no title bar.
  void SetFramed(bool framed);
  bool Framed() const { return !(windowFlags() & Qt::FramelessWindowHint); }

  // Keeps the window above all others, or not. A shown window stays where it is.
  void SetStaysOnTop(bool on_top);
  bool StaysOnTop() const { return windowFlags() & Qt::WindowStaysOnTopHint; }

 protected:
  bool event(QEvent* event) override;

 private:
  // What the frame adds to the client area's size, as the platform reports it now.
  QSize MeasuredFrame() const;
  // The same, or the frame last seen while the window manager has yet to frame the window.
  QSize FrameExtra() const;
  void ApplyOuterSize();
  // Changes the flags of a shown window in place.
  void ChangeFlags(Qt::WindowFlags flags);
  // Puts the outer frame back in place once the window manager has changed the frame.
  void SettleFrame();

  Qt::WindowFlags framed_flags_;
  QSize outer_;
  QSize frame_extra_;
  QSize last_framed_extra_;
  bool applying_ = false;
  QTimer settle_;
  QPoint settle_place_;
  QSize settle_frame_;
  int settle_ticks_ = 0;
};
