#include "DragArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "Colours.h"

DragArea::DragArea(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
}

bool DragArea::IsFreeSpot(const QPoint& position) const {
  return rect().contains(position) && childAt(position) == nullptr;
}

void DragArea::SetBackground(QPalette::ColorRole role) {
  // Only the background's own roles: the fields on it keep their Base and Text.
  const QPalette application = QApplication::palette();
  QPalette palette = this->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, application.color(group, role));
    palette.setColor(group, QPalette::WindowText, application.color(group, TextRoleOn(role)));
  }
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
