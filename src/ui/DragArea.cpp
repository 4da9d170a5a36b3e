/*
 * Fills its area with a palette colour and lets a left press on its bare background start the
 * system's move of the whole window.
 */
#include "DragArea.h"

#include <QMouseEvent>
#include <QWindow>

#include "platform/qt/Colours.h"

DragArea::DragArea(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
}

bool DragArea::IsFreeSpot(const QPoint& position) const {
  // Free means inside the area and with no child control under the point.
  return rect().contains(position) && childAt(position) == nullptr;
}

void DragArea::SetBackground(QPalette::ColorRole role) {
  PaintWindowBackground(this, role);
}

void DragArea::mousePressEvent(QMouseEvent* event) {
  // A press a child control ignored arrives here too; only the free background counts.
  if (event->button() != Qt::LeftButton || !IsFreeSpot(event->position().toPoint())) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  // A window that has no native handle yet does not move.
  if (QWindow* window = this->window()->windowHandle()) window->startSystemMove();
}
