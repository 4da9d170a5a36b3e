/*
 * Turns a key sequence into the portal's trigger text and keeps one GlobalShortcuts session bound
 * to it. Bind closes the earlier session, stores the trigger and calls BindAtPortal, which names
 * the program to the portal, checks the interface and sends CreateSession; SessionCreated answers
 * with BindShortcuts for the one shortcut. Activated filters the portal's signal by session and id
 * and emits the activation token. A service watcher repeats BindAtPortal whenever a new portal
 * owner appears.
 */
#include "PortalShortcut.h"

#include <utility>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QList>

#include "PortalRegistry.h"
#include "PortalRequest.h"

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString ShortcutId = QStringLiteral("summon");

// One shortcut as BindShortcuts takes it: (sa{sv}).
struct PortalShortcutEntry {
  QString id;
  QVariantMap properties;
};

// Writes the fields in BindShortcuts' (sa{sv}) order; the reader below mirrors it, and QtDBus
// needs both to register the type.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
  argument.beginStructure();
  argument << entry.id << entry.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
  argument.beginStructure();
  argument >> entry.id >> entry.properties;
  argument.endStructure();
  return argument;
}

}  // namespace

Q_DECLARE_METATYPE(PortalShortcutEntry)

bool PortalShortcut::Offered() const {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << Interface << QStringLiteral("version");
  // A portal that is slow to start counts as none rather than holding the start-up long.
  QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  // Any reply to the version property means the interface is there; an error reply, or none within
  // two seconds, reads as not offered.
  return reply.type() == QDBusMessage::ReplyMessage;
}

// Only the first combination counts, with modifiers in the fixed order CTRL, ALT, SHIFT, LOGO; for
// example Ctrl+Shift+K gives "K" from Qt, lowered to "CTRL+SHIFT+k", and Alt+Ins gives
// "ALT+Insert".
QString PortalShortcut::Trigger(const QKeySequence& keys) {
  if (keys.isEmpty()) return {};
  const QKeyCombination combination = keys[0];
  QStringList parts;
  const Qt::KeyboardModifiers held = combination.keyboardModifiers();
  if (held & Qt::ControlModifier) parts << QStringLiteral("CTRL");
  if (held & Qt::AltModifier) parts << QStringLiteral("ALT");
  if (held & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
  if (held & Qt::MetaModifier) parts << QStringLiteral("LOGO");
  // The key by its XKB name.
  const int key = combination.key();
  QString name = QKeySequence(key).toString(QKeySequence::PortableText);
  static const QMap<QString, QString> XkbNames{
      {QStringLiteral("Ins"), QStringLiteral("Insert")},
      {QStringLiteral("Del"), QStringLiteral("Delete")},
      {QStringLiteral("Space"), QStringLiteral("space")},
      {QStringLiteral("PgUp"), QStringLiteral("Prior")},
      {QStringLiteral("PgDown"), QStringLiteral("Next")},
      {QStringLiteral("Esc"), QStringLiteral("Escape")},
      {QStringLiteral("Backspace"), QStringLiteral("BackSpace")},
  };
  if (XkbNames.contains(name))
    name = XkbNames.value(name);
  else if (key >= Qt::Key_A && key <= Qt::Key_Z)
    name = name.toLower();
  parts << name;
  return parts.join(QLatin1Char('+'));
}

PortalShortcut::PortalShortcut() {
  // Both the entry and its list must be known to QtDBus before BindShortcuts marshals them.
  qDBusRegisterMetaType<PortalShortcutEntry>();
  qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
  // The whole message: its arguments are checked here rather than matched by QtDBus.
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.connect(Service, Path, Interface, QStringLiteral("Activated"), this,
              SLOT(Activated(QDBusMessage)));
  // A portal that comes (or comes again) knows nothing of this program nor of its shortcut.
  watcher_ = new QDBusServiceWatcher(Service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) {
            // An empty owner is the portal leaving, and the same owner is the one already named;
            // only a new owner has forgotten both, so the old session is dropped without a Close.
            if (owner.isEmpty() || owner == portal_) return;
            portal_.clear();
            session_.clear();
            BindAtPortal();
          });
}

PortalShortcut::~PortalShortcut() {
  CloseSession();
}

void PortalShortcut::Bind(const QKeySequence& keys) {
  // The old session is closed first, so the shortcut is not left in it.
  CloseSession();
  trigger_ = Trigger(keys);
  BindAtPortal();
}

void PortalShortcut::BindAtPortal() {
  if (trigger_.isEmpty()) return;
  // Each portal is named to once; an empty result leaves portal_ empty, so the next owner change
  // tries again.
  if (portal_.isEmpty()) portal_ = RegisterWithPortal(QGuiApplication::desktopFileName());
  if (portal_.isEmpty() || !Offered()) return;
  QVariantMap options{
      {QStringLiteral("session_handle_token"), QStringLiteral("snipcard%1").arg(++requests_)}};
  Request(QStringLiteral("CreateSession"), {}, options, SLOT(SessionCreated(uint, QVariantMap)));
}

void PortalShortcut::Request(const QString& method, QVariantList arguments, QVariantMap options,
                             const char* slot) {
  CallPortalRequest(Interface, method, std::move(arguments), std::move(options),
                    QStringLiteral("snipcard%1").arg(++requests_), this, slot);
}

void PortalShortcut::SessionCreated(uint response, const QVariantMap& results) {
  // A nonzero response is a refusal or failure: nothing is bound until the next Bind or portal.
  if (response != 0) return;
  session_ = results.value(QStringLiteral("session_handle")).toString();
  // When the handle does not read as a string, it is read as an object path.
  if (session_.isEmpty())
    session_ =
        qvariant_cast<QDBusObjectPath>(results.value(QStringLiteral("session_handle"))).path();
  // trigger_ can have been emptied by Bind with empty keys while the session was being made.
  if (session_.isEmpty() || trigger_.isEmpty()) return;
  PortalShortcutEntry entry{
      ShortcutId,
      {{QStringLiteral("description"), QStringLiteral("Bring Snipcard forward")},
       {QStringLiteral("preferred_trigger"), trigger_}}};
  QList<PortalShortcutEntry> shortcuts{entry};
  // The arguments are the session path, the list of one shortcut and an empty parent window.
  Request(
      QStringLiteral("BindShortcuts"),
      {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
      {}, SLOT(Bound(uint, QVariantMap)));
}

void PortalShortcut::Bound(uint, const QVariantMap&) {
  // What the desktop bound (perhaps another key the user chose) is the desktop's to show.
}

void PortalShortcut::Activated(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() < 4) return;
  const QString session = qvariant_cast<QDBusObjectPath>(arguments[0]).path();
  const QString id = arguments[1].toString();
  const QVariantMap options = qdbus_cast<QVariantMap>(arguments[3]);
  // The match covers the whole interface, so signals of other sessions, including ones closed
  // here, and other shortcut ids are dropped.
  if (session != session_ || id != ShortcutId) return;
  // The token is empty when the portal sent none.
  Q_EMIT activated(options.value(QStringLiteral("activation_token")).toString().toUtf8());
}

void PortalShortcut::CloseSession() {
  if (session_.isEmpty()) return;
  // Close goes out without waiting for an answer; clearing session_ then makes Activated drop any
  // signal still coming from it.
  QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
      Service, session_, QStringLiteral("org.freedesktop.portal.Session"),
      QStringLiteral("Close")));
  session_.clear();
}
