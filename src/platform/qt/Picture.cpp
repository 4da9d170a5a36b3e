/*
 * A label that shows its picture unscaled from the top-left corner, and reports a left-button
 * press and release both inside it as a click.
 */
#include "Picture.h"

#include <QMouseEvent>
#include <QPixmap>

Picture::Picture(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledContents(false);
}

void Picture::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void Picture::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the control, or one without a left press before it, is no click.
  bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) Q_EMIT clicked();
}
