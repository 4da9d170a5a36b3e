#include "PortalRegistry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

QString RegisterWithPortal(const QString& app_id) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return {};
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
  call << app_id << QVariantMap();
  // A portal that is slow to start counts as none rather than holding the start-up long.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
  // The portal's own refusal (an older one without the registry, or one that has named this
  // program already) leaves it to be used all the same; only the bus's own error, or none in
  // time, means there is no portal.
  const QString from = reply.service();
  if (from.isEmpty() || from == QLatin1String("org.freedesktop.DBus")) return {};
  return from;
}
