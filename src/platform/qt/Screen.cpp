#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
QSize PrimarySize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}
}  // namespace

int ScreenWidth() {
  return PrimarySize().width();
}
int ScreenHeight() {
  return PrimarySize().height();
}
