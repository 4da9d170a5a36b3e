#pragma once

#include <QDBusServiceWatcher>
#include <QObject>

#include "ui/TrayMenu.h"

class MainWindow;
class QSystemTrayIcon;

// Snipcard's icon in the desktop's tray, its menu the entries (see TrayMenu.h), a left click
// showing or hiding the window. Qt asks only once, at the icon's first use, whether a tray is
// there, and the panel that holds it often starts after the programs at login: so the icon is
// made only once a tray's watcher is on the session bus and a host has registered with it;
// Qt offers it to every watcher that comes later. Without one there is no icon, and no
// complaint.
class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // The icon for window, which must outlive it; it watches the session bus from now on.
  explicit TrayIcon(MainWindow& window);
  ~TrayIcon() override;

  // Whether a tray shows the icon.
  bool Shown() const { return shown_; }
  const TrayMenu& Menu() const { return menu_; }

 Q_SIGNALS:
  // The icon came into a tray, or the tray went.
  void shownChanged(bool shown);

 private Q_SLOTS:
  // The watcher says a host has registered: the tray can show icons now.
  void HostRegistered();

 private:
  // A watcher is on the bus: asks it whether a host has registered.
  void WatcherAppeared();
  void WatcherGone();
  // Makes the icon once; a tray is there.
  void Appear();
  void SetShown(bool shown);

  TrayMenu menu_;
  QDBusServiceWatcher watcher_;
  QSystemTrayIcon* icon_ = nullptr;
  bool shown_ = false;
};
