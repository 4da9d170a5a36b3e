#include "DragArea.h"

#include <QMouseEvent>
#include <QWindow>

DragArea::DragArea(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
}

bool DragArea::IsFreeSpot(const QPoint& position) const {
  return rect().contains(position) && childAt(position) == nullptr;
}

void DragArea::SetColour(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour);
  setPalette(palette);
}

void DragArea::mousePressEvent(QMouseEvent* event) {
  // A press a child control ignored arrives here too; only the free background counts.
  if (event->button() != Qt::LeftButton || !IsFreeSpot(event->position().toPoint())) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  if (QWindow* window = this->window()->windowHandle()) window->startSystemMove();
}
