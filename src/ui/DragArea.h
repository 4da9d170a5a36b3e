#pragma once

#include <QPalette>
#include <QWidget>

// The window's own background. A press of the left button on a free spot of it (one that
// no child control covers) moves the window as its title bar would; presses on the
// controls, also those they pass on, move nothing.
class DragArea : public QWidget {
 public:
  explicit DragArea(QWidget* parent = nullptr);

  // Where the window would be grabbed: a free spot of the background.
  bool IsFreeSpot(const QPoint& position) const;

  // Paints the background in the palette's colour for role, with the text colour paired
  // with it; the fields on it keep their own colours (see Colours.h).
  void SetBackground(QPalette::ColorRole role);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};
