/*
 * Tracks whether a tray host is on the session bus. The service watcher reports the watcher
 * service coming and going, a signal subscription reports host registrations, and an asynchronous
 * property read covers a watcher already present or newly appeared. The service watcher reports
 * from construction on, but the subscription and the first query wait for Start. Every report goes
 * through Tell, which stores it and emits.
 */
#include "TrayWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

TrayWatch::TrayWatch(QObject* parent)
    : QObject(parent),
      watcher_(
          WatcherService, QDBusConnection::sessionBus(),
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
  connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { WatcherAppeared(); });
  // The watcher leaving means no tray, whatever hosts registered with it before.
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { Tell(false); });
}

void TrayWatch::Start() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a bus nothing is subscribed or asked, and Available stays false.
  if (!bus.isConnected()) return;
  bus.connect(WatcherService, WatcherPath, WatcherService,
              QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(HostRegistered()));
  // Only a watcher present now is asked here, and one that comes later is asked through
  // serviceRegistered.
  if (bus.interface()->isServiceRegistered(WatcherService)) WatcherAppeared();
}

void TrayWatch::WatcherAppeared() {
  // Before a host has registered, Qt would take the tray for missing, for the whole run.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  ask.setArguments({WatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
  auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
  // An error or a false answer changes nothing, so the last state stands.
  connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *done;
    if (!reply.isError() && reply.value().variant().toBool()) Tell(true);
  });
}

void TrayWatch::HostRegistered() {
  Tell(true);
}

void TrayWatch::Tell(bool available) {
  available_ = available;
  // Emitted on every call, even when the value did not change, so listeners may see true repeated.
  Q_EMIT availabilityChanged(available);
}
