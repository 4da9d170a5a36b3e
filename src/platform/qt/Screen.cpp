/*
 * Reads the primary screen's whole and available areas, using a fixed 1024 by 768 rectangle when
 * Qt reports no screen, and fits or centres rectangles inside such an area.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
const QRect NoScreen(0, 0, 1024, 768);

}  // namespace

int ScreenWidth() {
  return ScreenGeometry().width();
}
int ScreenHeight() {
  return ScreenGeometry().height();
}

QRect ScreenGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : NoScreen;
}

QRect AvailableArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : NoScreen;
}

QRect FitIntoArea(const QRect& outer, const QRect& area) {
  QRect fitted(outer.topLeft(), outer.size().boundedTo(area.size()));
  // QRect::right() is left + width - 1, hence the + 1: for an area spanning 0..1023 and a width of
  // 300, left may go up to 724. The size was bounded first, so the clamp's upper limit never falls
  // below its lower one.
  fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
  fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
  return fitted;
}

int CentredOffset(int screen, int window) {
  return (screen - window) / 2;
}

QRect CentredIn(const QRect& area, const QSize& size) {
  return QRect(area.x() + CentredOffset(area.width(), size.width()),
               area.y() + CentredOffset(area.height(), size.height()), size.width(), size.height());
}
