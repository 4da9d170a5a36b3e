#pragma once

#include <QDBusServiceWatcher>
#include <QObject>

// Watches the session bus for a tray that shows icons: a StatusNotifierWatcher with a host
// registered with it. Qt asks only once, at a tray icon's first use, whether a tray is there,
// and the panel that holds it often starts after the programs at login: so a tray icon is to
// be made only once this tells of a tray.
class TrayWatch : public QObject {
  Q_OBJECT
 public:
  explicit TrayWatch(QObject* parent);

  // Starts watching; a watcher already on the bus is asked at once.
  void Start();
  // Whether the last word was of a tray there.
  bool Available() const { return available_; }

 Q_SIGNALS:
  // A host registered (true, at each registration) or the watcher went (false).
  void availabilityChanged(bool available);

 private Q_SLOTS:
  void HostRegistered();

 private:
  // A watcher is on the bus: asks it whether a host has registered.
  void WatcherAppeared();
  void Tell(bool available);

  QDBusServiceWatcher watcher_;
  bool available_ = false;
};
