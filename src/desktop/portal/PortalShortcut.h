#pragma once

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QVariantMap>

// A global shortcut bound through the desktop portal's GlobalShortcuts interface on the
// session bus (org.freedesktop.portal.Desktop): this program named to the portal first (see
// PortalRegistry.h), a session of its own, the one shortcut bound in it with the key as the
// preferred trigger (the desktop may let the user choose another), and its Activated signal.
// It is bound at every start, as some desktops forget it, and again whenever a portal comes
// to the bus later (at login it often starts after the programs).
class PortalShortcut : public QObject {
  Q_OBJECT
 public:
  // keys as a trigger in the portal's shortcut syntax ("CTRL+ALT+Insert"); empty for none.
  static QString Trigger(const QKeySequence& keys);

  PortalShortcut();
  ~PortalShortcut() override;

  // Binds keys, in a new session in place of the one before; empty keys bind nothing. Without
  // a portal that offers global shortcuts now, they are bound once one comes.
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
  // Names this program to the portal when it has not yet, and binds the trigger when the
  // portal offers global shortcuts.
  void BindAtPortal();
  // Whether the portal on the bus offers global shortcuts.
  bool Offered() const;

  QString session_;
  QString trigger_;
  // The portal this program was named to (its unique bus name); empty before.
  QString portal_;
  int requests_ = 0;
  QDBusServiceWatcher* watcher_ = nullptr;
};
