#include "TrayIcon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSystemTrayIcon>

#include "ui/MainWindow.h"

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

TrayIcon::TrayIcon(MainWindow& window)
    : menu_(window),
      watcher_(
          WatcherService, QDBusConnection::sessionBus(),
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
  connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { WatcherAppeared(); });
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { WatcherGone(); });
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.connect(WatcherService, WatcherPath, WatcherService,
              QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(HostRegistered()));
  if (bus.interface()->isServiceRegistered(WatcherService)) WatcherAppeared();
}

// The icon goes before its menu.
TrayIcon::~TrayIcon() {
  delete icon_;
}

void TrayIcon::WatcherAppeared() {
  // Before a host has registered, Qt would take the tray for missing, for the whole run.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  ask.setArguments({WatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
  auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
  connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *done;
    if (!reply.isError() && reply.value().variant().toBool()) Appear();
  });
}

void TrayIcon::HostRegistered() {
  if (!shown_) Appear();
}

void TrayIcon::WatcherGone() {
  SetShown(false);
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
