#pragma once

#include <QByteArray>
#include <QDBusMessage>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QVariantMap>

// A global shortcut bound through the desktop portal's GlobalShortcuts interface on the
// session bus (org.freedesktop.portal.Desktop): a session of its own, the one shortcut bound
// in it with the key as the preferred trigger (the desktop may let the user choose another),
// and its Activated signal.
class PortalShortcut : public QObject {
  Q_OBJECT
 public:
  // Whether the session bus has a portal that offers global shortcuts.
  static bool Offered();
  // keys as a trigger in the portal's shortcut syntax ("CTRL+ALT+Insert"); empty for none.
  static QString Trigger(const QKeySequence& keys);

  PortalShortcut();
  ~PortalShortcut() override;

  // Binds keys, in a new session in place of the one before; empty keys bind nothing.
  void Bind(const QKeySequence& keys);

 Q_SIGNALS:
  // The shortcut was pressed; token is the activation token that came with it, if any.
  void activated(const QByteArray& token);

 private Q_SLOTS:
  void SessionCreated(uint response, const QVariantMap& results);
  void Bound(uint response, const QVariantMap& results);
  // The Activated signal: (o session, s shortcut id, t time, a{sv} options).
  void Activated(const QDBusMessage& message);

 private:
  // Calls method of the portal with arguments and listens on its request's Response signal
  // with slot; the request's handle token is made from a counter.
  void Request(const QString& method, QVariantList arguments, QVariantMap options,
               const char* slot);
  void CloseSession();

  QString session_;
  QString trigger_;
  int requests_ = 0;
};
