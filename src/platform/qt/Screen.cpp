#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
const QRect NoScreen(0, 0, 1024, 768);

QSize PrimarySize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : NoScreen.size();
}
}  // namespace

int ScreenWidth() {
  return PrimarySize().width();
}
int ScreenHeight() {
  return PrimarySize().height();
}

QRect AvailableArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : NoScreen;
}

QRect FitIntoArea(const QRect& outer, const QRect& area) {
  QRect fitted(outer.topLeft(), outer.size().boundedTo(area.size()));
  fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
  fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
  return fitted;
}
