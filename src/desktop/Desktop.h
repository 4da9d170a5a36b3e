#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

#include "AutostartEntry.h"
#include "SummonRequest.h"

class QWidget;
class TrayWatch;

// What differs from one desktop session to the next, behind one interface: the key that
// summons Snipcard from any program, bringing a window forward and giving the focus back to
// another program's window, keys typed into that window as a paste, whether the clipboard's
// owner answers, whether a tray shows icons, and the user's autostart entry. One
// implementation per kind of session is chosen once at start (DesktopFactory.h); tests use a
// fake that records what was asked.
class Desktop : public QObject {
  Q_OBJECT
 public:
  // The kind of session the desktop runs, which decides what a program may do in it.
  enum class Session { X11, Wayland, Other };
  // A window of any program as the desktop names it; 0 names none.
  using WindowId = std::uint64_t;

  ~Desktop() override;

  virtual Session Kind() const = 0;

  // Makes keys (QKeySequence's portable text; empty: none) the summoning shortcut, in place of
  // the one before: shortcutPressed tells each press, shortcutTaken a key another program
  // holds. Where the session lets no program have one, nothing happens.
  virtual void SetShortcut(const QString& keys) = 0;

  // The window that is active now, of any program; 0 when the desktop does not tell.
  virtual WindowId ActiveWindow() const = 0;
  // Whether window, as ActiveWindow names it, is one of this program's own.
  virtual bool Ours(WindowId window) const;
  // Asks the desktop to bring window, one of ours, forward as request asks: with the user's
  // time or the launcher's token, so that focus-stealing prevention lets it.
  virtual void BringForward(QWidget& window, const SummonRequest& request) = 0;
  // Gives the focus to another program's window, as a pager does.
  virtual void Activate(WindowId window) = 0;
  // Whether keys can be typed into another program's window here.
  virtual bool CanPaste() const = 0;
  // Types Shift+Insert into the window that has the keyboard focus; false when it could not.
  virtual bool SendPaste() = 0;

  // What the desktop granted an earlier run for the paste (a portal's restore token; empty for
  // nothing): asked with it, the desktop need not ask the user again. pasteGrantChanged tells
  // what to keep for the next run.
  virtual void SetPasteGrant(const QString&) {}

  // Whether a read of the clipboard's text can be made without waiting long on its owner: its
  // owner answered within timeout_ms. True wherever the session cannot tell.
  virtual bool ClipboardAnswers(int timeout_ms);

  // Starts watching the session bus for a tray that shows icons: trayAvailabilityChanged
  // tells each change from then on. Until then, and without a bus, there is none.
  virtual void WatchTray();
  virtual bool TrayAvailable() const;

  // The user's autostart entry, which the desktop starts at login.
  virtual AutostartEntry Autostart() const { return AutostartEntry(); }

 Q_SIGNALS:
  // The summoning shortcut was pressed: time is the X server's time of the press (0 when
  // unknown), token the activation token that came with it (Wayland).
  void shortcutPressed(std::uint32_t time, const QByteArray& token);
  // Another program holds keys: the shortcut could not be had.
  void shortcutTaken(const QString& keys);
  // The desktop granted the paste: grant is what SetPasteGrant takes in the next run.
  void pasteGrantChanged(const QString& grant);
  // A tray came that shows icons, or went.
  void trayAvailabilityChanged(bool available);

 private:
  TrayWatch* tray_ = nullptr;
};
