#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// Shift+Insert typed into the window that has the keyboard, through the desktop portal's
// RemoteDesktop interface: a session of keyboard alone, started once and kept for the run,
// whose permission the desktop keeps (persist_mode 2) against a restore token. Nothing is asked
// of the portal before the first paste; the desktop asks the user at that first start alone,
// when no token from an earlier run is given.
class PortalPaste : public QObject {
  Q_OBJECT
 public:
  PortalPaste();
  ~PortalPaste() override;

  // The token an earlier run was given; empty for none.
  void SetRestoreToken(const QString& token) { restore_token_ = token; }
  // Whether the portal on the bus offers a keyboard through RemoteDesktop, and the user has
  // not refused it in this run.
  bool Offered() const;
  // Types Shift+Insert, at once in a started session, else once the session started (Offered
  // asked before); false when the user refused it.
  bool SendShiftInsert();

 Q_SIGNALS:
  // The desktop gave a token for the next run's session (a token serves once).
  void restoreTokenChanged(const QString& token);

 private Q_SLOTS:
  void SessionCreated(uint response, const QVariantMap& results);
  void DevicesSelected(uint response, const QVariantMap& results);
  void Started(uint response, const QVariantMap& results);
  void SessionClosed();

 private:
  enum class State { None, Starting, Started };

  void Request(const QString& method, QVariantList arguments, QVariantMap options,
               const char* slot);
  // A session that did not start: the paste waiting is dropped.
  void Fail();
  void TypeShiftInsert();
  void Close();

  State state_ = State::None;
  QString session_;
  QString restore_token_;
  bool paste_waiting_ = false;
  bool refused_ = false;
  int requests_ = 0;
};
