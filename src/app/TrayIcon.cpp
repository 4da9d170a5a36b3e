#include "TrayIcon.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include "desktop/Desktop.h"
#include "ui/MainWindow.h"

TrayIcon::TrayIcon(MainWindow& window, Desktop& desktop) : menu_(window) {
  connect(&desktop, &Desktop::trayAvailabilityChanged, this, [this](bool available) {
    if (!available)
      SetShown(false);
    else if (!shown_)
      Appear();
  });
  desktop.WatchTray();
  if (desktop.TrayAvailable()) Appear();
}

// The icon goes before its menu.
TrayIcon::~TrayIcon() {
  delete icon_;
}

void TrayIcon::Appear() {
  // Qt offers a shown icon to every watcher that comes later by itself.
  if (icon_) {
    SetShown(QSystemTrayIcon::isSystemTrayAvailable());
    return;
  }
  icon_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
  icon_->setToolTip(QStringLiteral("Snipcard"));
  icon_->setContextMenu(&menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) menu_.ToggleWindow();
  });
  icon_->show();
  // The menu's export is made as the icon shows. QPlatformMenu is a QObject first of all;
  // Qt's own export onto the bus is known by its class, while another (a desktop's platform
  // theme) reads the texts as Qt's menus do.
  const auto* exported = reinterpret_cast<const QObject*>(menu_.platformMenu());
  menu_.SetLabels(exported && exported->inherits("QDBusPlatformMenu") ? TrayMenu::Labels::QtBus
                                                                      : TrayMenu::Labels::Widget);
  SetShown(QSystemTrayIcon::isSystemTrayAvailable());
}

void TrayIcon::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  Q_EMIT shownChanged(shown);
}
