#include "Desktop.h"

#include "TrayWatch.h"

Desktop::~Desktop() = default;

bool Desktop::ClipboardAnswers(int) {
  return true;
}

void Desktop::WatchTray() {
  if (tray_) return;
  tray_ = new TrayWatch(this);
  connect(tray_, &TrayWatch::availabilityChanged, this, &Desktop::trayAvailabilityChanged);
  tray_->Start();
}

bool Desktop::TrayAvailable() const {
  return tray_ && tray_->Available();
}
