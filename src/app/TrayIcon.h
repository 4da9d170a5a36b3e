#pragma once

#include <QObject>

#include "ui/TrayMenu.h"

class Desktop;
class MainWindow;
class QSystemTrayIcon;

// Snipcard's icon in the desktop's tray, its menu the entries (see TrayMenu.h), a left click
// showing or hiding the window. Qt asks only once, at the icon's first use, whether a tray is
// there: so the icon is made only once the desktop tells of a tray that shows icons (see
// TrayWatch.h); Qt offers it to every tray that comes later. Without one there is no icon,
// and no complaint.
class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // The icon for window, in the tray desktop tells of; both must outlive it. The desktop
  // watches for a tray from now on.
  TrayIcon(MainWindow& window, Desktop& desktop);
  ~TrayIcon() override;

  // Whether a tray shows the icon.
  bool Shown() const { return shown_; }

 Q_SIGNALS:
  // The icon came into a tray, or the tray went.
  void shownChanged(bool shown);

 private:
  // Makes the icon once; a tray is there.
  void Appear();
  void SetShown(bool shown);

  TrayMenu menu_;
  QSystemTrayIcon* icon_ = nullptr;
  bool shown_ = false;
};
