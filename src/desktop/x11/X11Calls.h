#pragma once

#include <QKeySequence>
#include <cstdint>
#include <optional>

// The X11 calls the X11 desktop is made of, on Qt's own connection to the X server: the
// active window, activating a window as a pager does, keys grabbed on the root window, keys
// sent through the XTEST extension, and the clipboard owner asked on a connection of our own.
// Every function does nothing (and returns nothing or false) where the program does not run
// on X11.

// Whether the program runs on Qt's xcb platform.
bool RunsOnX11();

// Whether the desktop session is an X11 one: XDG_SESSION_TYPE is x11, or there is no Wayland
// display. A Wayland session with XWayland is not, even when the program runs on X11.
bool X11Session();

// The window _NET_ACTIVE_WINDOW names on the root window; 0 when none or unknown.
std::uint32_t X11ActiveWindow();

// Asks the window manager to activate window, by a _NET_ACTIVE_WINDOW message from a pager
// (from_pager) or from the application itself, with the time of the user's action (0: now).
void X11ActivateWindow(std::uint32_t window, std::uint32_t time, bool from_pager);

// The time of the user's action that a startup id ends in ("..._TIME12345"); nothing when
// it names none.
std::optional<std::uint32_t> StartupIdTime(const QByteArray& startup_id);

// Tells the desktop that the launch startup_id names is over (a "remove" startup
// notification, sent from window), so the launcher's busy cursor and its task-bar entry end.
void X11CompleteStartup(std::uint32_t window, const QByteArray& startup_id);

// A key as the X server takes it: a key code and the modifier mask held with it.
struct X11Key {
  std::uint8_t code = 0;
  std::uint16_t modifiers = 0;
  bool operator==(const X11Key&) const = default;
};

// The first key of keys as an X11 key on this server's keyboard; nothing for an empty
// sequence or a key the keyboard does not have.
std::optional<X11Key> X11KeyOf(const QKeySequence& keys);

// Grabs key on the root window with every combination of Caps Lock and Num Lock, so it works
// whatever the lock keys are. Returns false, grabbing nothing, when another client holds one
// of them (BadAccess).
bool X11GrabKey(const X11Key& key);
void X11UngrabKey(const X11Key& key);
// Whether the xcb event (an xcb_generic_event_t) is a press of key, the lock keys aside;
// time, when given, learns its time.
bool X11IsKeyPress(const void* event, const X11Key& key, std::uint32_t* time = nullptr);

// Whether the XTEST extension is there to send keys through.
bool X11CanSendKeys();
// Presses and releases Shift+Insert through XTEST, as if typed, into the window that has the
// keyboard focus. Returns false when it could not be sent.
bool X11SendShiftInsert();

// Asks the CLIPBOARD selection's owner for its formats on a connection of our own and gives
// it timeout_ms to answer: false when nobody holds it or it did not answer (Qt's own read
// would wait five seconds per format on it). True when this program holds the clipboard, and
// when the check itself cannot be made.
bool X11ClipboardAnswers(int timeout_ms);
