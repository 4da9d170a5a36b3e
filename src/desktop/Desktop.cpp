/*
 * Holds the behaviour that every session kind shares: own windows found among Qt's top-level
 * widgets, a clipboard taken as answering, and a tray watch made on demand.
 */
#include "Desktop.h"

#include <QApplication>
#include <QWidget>

#include "TrayWatch.h"

Desktop::~Desktop() = default;

bool Desktop::Ours(WindowId window) const {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->internalWinId() == window) return true;
  return false;
}

bool Desktop::ClipboardAnswers(int) {
  return true;
}

void Desktop::WatchTray() {
  // A second call keeps the first watch.
  if (tray_) return;
  tray_ = new TrayWatch(this);
  connect(tray_, &TrayWatch::availabilityChanged, this, &Desktop::trayAvailabilityChanged);
  tray_->Start();
}

bool Desktop::TrayAvailable() const {
  return tray_ && tray_->Available();
}
