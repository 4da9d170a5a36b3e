#include "PortalRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");

}  // namespace

QString RegisterWithPortal(const QString& app_id) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return {};
  // A portal names a program once: the shortcut and the paste both come here first.
  static QString named;
  if (!named.isEmpty() && bus.interface()->serviceOwner(Portal).value() == named) return named;
  QDBusMessage call = QDBusMessage::createMethodCall(
      Portal, QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
  call << app_id << QVariantMap();
  // A portal that is slow to start counts as none rather than holding the start-up long.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
  // The portal's own refusal (an older one without the registry, or one that has named this
  // program already) leaves it to be used all the same; only the bus's own error, or none in
  // time, means there is no portal.
  QString from = reply.service();
  if (from.isEmpty() || from == QLatin1String("org.freedesktop.DBus")) return {};
  named = from;
  return from;
}
