/*
 * Starts a portal method as a request: the Response signal on a request path built from this
 * connection's unique name and the token is subscribed first, then the call goes out
 * asynchronously with that token as handle_token.
 */
#include "PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace {
const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
}  // namespace

void CallPortalRequest(const QString& interface, const QString& method, QVariantList arguments,
                       QVariantMap options, const QString& token, QObject* receiver,
                       const char* slot) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // A unique name such as :1.42 becomes 1_42 in the request path.
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  const QString request = Path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
  bus.connect(Service, request, QStringLiteral("org.freedesktop.portal.Request"),
              QStringLiteral("Response"), receiver, slot);
  options.insert(QStringLiteral("handle_token"), token);
  QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, interface, method);
  arguments << options;
  call.setArguments(arguments);
  bus.asyncCall(call);
}
