#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QTimer>

// The frame of an ordinary window: caption, system menu, minimize, maximize and close.
inline constexpr Qt::WindowFlags StandardFrame =
    Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
    Qt::WindowCloseButtonHint;

// Moves the keyboard focus to widget, making its window the active one.
void FocusAndActivate(QWidget* widget);

// A main window whose place and size are those of its outer frame, whose frame style and
// stacking change while it stays shown where it is, and that keeps its outer place and size
// when the window manager's frame arrives or goes.
class TopLevelWindow : public QMainWindow {
 public:
  // A window whose frame, when it has one, carries the caption and no buttons.
  TopLevelWindow();
  // A window whose frame is made with framed_flags.
  explicit TopLevelWindow(Qt::WindowFlags framed_flags);

  // The outer frame: its left and top edges, its size.
  QRect OuterGeometry() const;
  int Left() const { return OuterGeometry().x(); }
  int Top() const { return OuterGeometry().y(); }
  int OuterWidth() const { return OuterGeometry().width(); }
  int OuterHeight() const { return OuterGeometry().height(); }

  void MoveTo(int left, int top);
  void SetOuterSize(int width, int height);
  void SetOuterHeight(int height) { SetOuterSize(outer_.width(), height); }
  // Places the outer frame at outer's place with outer's size.
  void SetOuterGeometry(const QRect& outer);

  // Framed: a sizeable border and a title bar as the window was made with.
  // Borderless: no border, no title bar.
  void SetFramed(bool framed);
  bool Framed() const { return !(windowFlags() & Qt::FramelessWindowHint); }

  // Keeps the window above all others, or not.
  void SetStaysOnTop(bool on_top);
  bool StaysOnTop() const { return windowFlags() & Qt::WindowStaysOnTopHint; }

 protected:
  bool event(QEvent* event) override;

 private:
  // What the frame adds around the client area: nothing for a borderless window; for a
  // framed one what the window manager reports, or the frame last seen while the window
  // manager has yet to frame it.
  QMargins Margins() const;
  // Places the client area so that the outer frame lies at place_ with size outer_.
  void ApplyGeometry();
  // Changes the flags of a shown window in place.
  void ChangeFlags(Qt::WindowFlags flags);
  // The window manager frames a window, or takes its frame away, a moment after it is shown
  // or restyled, and tells no one but the frame's extents: they are watched for a while.
  void WatchFrame();
  void CheckFrame();

  Qt::WindowFlags framed_flags_;
  QPoint place_;
  QSize outer_;
  QMargins applied_;
  QMargins last_framed_;
  bool applying_ = false;
  QTimer frame_watch_;
  int watch_ticks_ = 0;
};
