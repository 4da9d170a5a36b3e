#include "PortalPaste.h"

#include <utility>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QList>

#include "PortalRegistry.h"
#include "PortalRequest.h"

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint Keyboard = 1;
// The permission stays until the user takes it back.
constexpr uint PersistUntilRevoked = 2;
// evdev key codes, the same on every layout.
constexpr int KeyLeftShift = 42;
constexpr int KeyInsert = 110;
constexpr uint Released = 0;
constexpr uint Pressed = 1;

QString SessionHandle(const QVariant& value) {
  const QString text = value.toString();
  return text.isEmpty() ? qvariant_cast<QDBusObjectPath>(value).path() : text;
}

}  // namespace

PortalPaste::PortalPaste() {
  // A portal that comes again knows nothing of the session.
  auto* watcher = new QDBusServiceWatcher(Service, QDBusConnection::sessionBus(),
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
    if (state_ == State::Starting) Fail();
    state_ = State::None;
    session_.clear();
    refused_ = false;
  });
}

PortalPaste::~PortalPaste() {
  Close();
}

bool PortalPaste::Offered() const {
  if (refused_) return false;
  if (state_ != State::None) return true;
  // The portal learns the program's name before the first call of its own.
  if (RegisterWithPortal(QGuiApplication::desktopFileName()).isEmpty()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage get = QDBusMessage::createMethodCall(
      Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << Interface << QStringLiteral("AvailableDeviceTypes");
  // Asked as the user chooses: a portal that does not answer at once counts as none.
  const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const uint types = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toUInt();
  return (types & Keyboard) != 0;
}

bool PortalPaste::SendShiftInsert() {
  if (state_ == State::Started) {
    TypeShiftInsert();
    return true;
  }
  // Offered was asked as the user chose.
  if (refused_) return false;
  paste_waiting_ = true;
  if (state_ == State::Starting) return true;
  state_ = State::Starting;
  Request(QStringLiteral("CreateSession"), {},
          {{QStringLiteral("session_handle_token"),
            QStringLiteral("snipcardpaste%1").arg(++requests_)}},
          SLOT(SessionCreated(uint, QVariantMap)));
  return true;
}

void PortalPaste::Request(const QString& method, QVariantList arguments, QVariantMap options,
                          const char* slot) {
  CallPortalRequest(Interface, method, std::move(arguments), std::move(options),
                    QStringLiteral("snipcardpaste%1").arg(++requests_), this, slot);
}

void PortalPaste::SessionCreated(uint response, const QVariantMap& results) {
  if (state_ != State::Starting) return;
  session_ =
      response == 0 ? SessionHandle(results.value(QStringLiteral("session_handle"))) : QString();
  if (session_.isEmpty()) {
    Fail();
    return;
  }
  QDBusConnection::sessionBus().connect(Service, session_, SessionInterface,
                                        QStringLiteral("Closed"), this, SLOT(SessionClosed()));
  QVariantMap options{{QStringLiteral("types"), Keyboard},
                      {QStringLiteral("persist_mode"), PersistUntilRevoked}};
  if (!restore_token_.isEmpty()) options.insert(QStringLiteral("restore_token"), restore_token_);
  Request(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(session_))},
          options, SLOT(DevicesSelected(uint, QVariantMap)));
}

void PortalPaste::DevicesSelected(uint response, const QVariantMap&) {
  if (state_ != State::Starting) return;
  if (response != 0) {
    Fail();
    return;
  }
  // No window of ours to name as the parent of the desktop's question.
  Request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {},
          SLOT(Started(uint, QVariantMap)));
}

void PortalPaste::Started(uint response, const QVariantMap& results) {
  if (state_ != State::Starting) return;
  const uint devices = results.value(QStringLiteral("devices")).toUInt();
  if (response != 0 || !(devices & Keyboard)) {
    // The user said no (1), or the desktop gave no keyboard: asked again in a later run only.
    refused_ = true;
    Fail();
    return;
  }
  state_ = State::Started;
  const QString token = results.value(QStringLiteral("restore_token")).toString();
  if (!token.isEmpty() && token != restore_token_) {
    restore_token_ = token;
    Q_EMIT restoreTokenChanged(token);
  }
  if (paste_waiting_) TypeShiftInsert();
}

void PortalPaste::TypeShiftInsert() {
  paste_waiting_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QDBusObjectPath session(session_);
  for (const auto& [key, state] :
       {std::pair{KeyLeftShift, Pressed}, std::pair{KeyInsert, Pressed},
        std::pair{KeyInsert, Released}, std::pair{KeyLeftShift, Released}}) {
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                       QStringLiteral("NotifyKeyboardKeycode"));
    call << QVariant::fromValue(session) << QVariantMap() << key << state;
    // One connection keeps the order of the calls.
    bus.asyncCall(call);
  }
}

void PortalPaste::SessionClosed() {
  // The desktop ended the session (the user stopped it): the next paste starts another.
  state_ = State::None;
  session_.clear();
  paste_waiting_ = false;
}

void PortalPaste::Fail() {
  paste_waiting_ = false;
  Close();
  state_ = State::None;
}

void PortalPaste::Close() {
  if (session_.isEmpty()) return;
  QDBusConnection::sessionBus().asyncCall(
      QDBusMessage::createMethodCall(Service, session_, SessionInterface, QStringLiteral("Close")));
  session_.clear();
}
