/*
 * Thin xcb calls behind the X11 desktop, each taking Qt's own X connection through Connection()
 * and returning early when there is none. Qt key codes become keysyms in KeysymOf, and then key
 * codes through the server's keyboard mapping in KeyCodeOf. X11GrabKey and X11UngrabKey work out
 * the lock masks afresh on each call and walk the same set of lock combinations, so an ungrab
 * releases what a grab took. Replies from xcb are held in Reply so that every early return frees
 * them. The clipboard check alone opens a second connection, so that the answer is not delivered
 * to Qt.
 */
#include "X11Calls.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// X11's keysyms, for the keys a summoning shortcut is made of.
constexpr std::uint32_t KeysymOf(int qt_key) {
  // Qt gives letters as upper-case codes; the keysym wanted is the lower-case letter, so Key_C
  // gives 'c'.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)
    return static_cast<std::uint32_t>(qt_key - Qt::Key_A + 'a');
  // Qt's codes for digits and space equal their ASCII values, which are also their X keysyms, so
  // they pass through unchanged.
  if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) || qt_key == Qt::Key_Space)
    return static_cast<std::uint32_t>(qt_key);
  // Function keys sit in a row, so Key_F3 gives 0xffbe + 2 = 0xffc0.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
    return static_cast<std::uint32_t>(0xffbe + (qt_key - Qt::Key_F1));
  switch (qt_key) {
    case Qt::Key_Insert:
      return 0xff63;
    case Qt::Key_Delete:
      return 0xffff;
    case Qt::Key_Home:
      return 0xff50;
    case Qt::Key_End:
      return 0xff57;
    case Qt::Key_PageUp:
      return 0xff55;
    case Qt::Key_PageDown:
      return 0xff56;
    case Qt::Key_Left:
      return 0xff51;
    case Qt::Key_Up:
      return 0xff52;
    case Qt::Key_Right:
      return 0xff53;
    case Qt::Key_Down:
      return 0xff54;
    case Qt::Key_Return:
      return 0xff0d;
    case Qt::Key_Enter:
      return 0xff8d;
    case Qt::Key_Tab:
      return 0xff09;
    case Qt::Key_Backspace:
      return 0xff08;
    case Qt::Key_Escape:
      return 0xff1b;
    case Qt::Key_Pause:
      return 0xff13;
    case Qt::Key_Print:
      return 0xff61;
    case Qt::Key_Comma:
      return ',';
    case Qt::Key_Period:
      return '.';
    case Qt::Key_Slash:
      return '/';
    case Qt::Key_Semicolon:
      return ';';
    case Qt::Key_Minus:
      return '-';
    case Qt::Key_Equal:
      return '=';
    case Qt::Key_BracketLeft:
      return '[';
    case Qt::Key_BracketRight:
      return ']';
    case Qt::Key_Backslash:
      return '\\';
    case Qt::Key_Apostrophe:
      return '\'';
    case Qt::Key_QuoteLeft:
      return '`';
    default:
      // Any other key gives 0, which X11KeyOf takes as a key that cannot be grabbed.
      return 0;
  }
}
// Looked up as key codes when typing the paste, and when finding which modifier bit Num Lock sets.
constexpr std::uint32_t ShiftKeysym = 0xffe1, InsertKeysym = 0xff63, NumLockKeysym = 0xff7f;

// xcb allocates its replies with malloc and leaves freeing them to the caller, so std::free is the
// deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply, &std::free);
}

xcb_connection_t* Connection() {
  // Null without an application or off the xcb platform; RunsOnX11 relies on exactly this.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) {
  // The root window of the setup's first screen.
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // only_if_exists is 0, so the server creates the atom if needed; a failed reply gives
  // XCB_ATOM_NONE, which is 0.
  auto reply = Own(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The first key code that gives keysym without a modifier or with Shift; 0 when none does.
std::uint8_t KeyCodeOf(xcb_connection_t* c, std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // The whole key code range is fetched in one request: with min 8 and max 255, count is 248.
  const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
  auto reply = Own(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)),
      nullptr));
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int per = reply->keysyms_per_keycode;
  // The reply is a table with one row of per keysyms for each key code. Only the first two
  // columns, plain and shifted, are searched, so a keysym reachable only through another level
  // gives 0.
  for (int code = 0; code < count; ++code)
    for (int level = 0; level < per && level < 2; ++level)
      if (syms[code * per + level] == keysym) return static_cast<std::uint8_t>(first + code);
  return 0;
}

// The modifier bit Num Lock sets on this server (Mod2 on nearly every keyboard).
std::uint16_t NumLockMask(xcb_connection_t* c) {
  const std::uint8_t num_lock = KeyCodeOf(c, NumLockKeysym);
  auto reply = Own(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  // Mod2 is the fallback when the mapping cannot be read or no key carries Num Lock.
  if (!reply || !num_lock) return XCB_MOD_MASK_2;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
  const int per = reply->keycodes_per_modifier;
  // The modifier map has eight rows, Shift, Lock, Control and Mod1 to Mod5, each with per key
  // codes; the row gives the bit, so Num Lock in row 4 gives 1 << 4, Mod2's mask.
  for (int modifier = 0; modifier < 8; ++modifier)
    for (int i = 0; i < per; ++i)
      if (codes[modifier * per + i] == num_lock) return static_cast<std::uint16_t>(1 << modifier);
  return XCB_MOD_MASK_2;
}

std::uint16_t LockMasks(xcb_connection_t* c) {
  // Caps Lock plus whichever bit Num Lock uses; grab and ungrab both recompute it.
  return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | NumLockMask(c));
}

}  // namespace

bool RunsOnX11() {
  return Connection() != nullptr;
}

bool X11Session() {
  // An explicit x11 or wayland decides. Any other value, or none, falls back to whether
  // WAYLAND_DISPLAY is empty.
  const QByteArray type = qgetenv("XDG_SESSION_TYPE");
  if (type == "x11") return true;
  if (type == "wayland") return false;
  return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::uint32_t X11ActiveWindow() {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
  auto reply = Own(xcb_get_property_reply(
      c, xcb_get_property(c, 0, Root(c), active, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // Fewer than four bytes means the property is absent or empty.
  if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

void X11ActivateWindow(std::uint32_t window, std::uint32_t time, bool from_pager) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(c, "_NET_ACTIVE_WINDOW");
  // The first data word is EWMH's source indication: 1 for an application, 2 for a pager. Window
  // managers tend to let a pager's request through.
  message.data.data32[0] = from_pager ? 2 : 1;
  message.data.data32[1] = time;
  // Sent to the root with the substructure masks with propagate off, so the event reaches the
  // client that redirects the root window, the window manager.
  xcb_send_event(c, 0, Root(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

std::optional<std::uint32_t> StartupIdTime(const QByteArray& startup_id) {
  // The last "_TIME" is used and its five characters are skipped: "x_TIME4567" gives "4567", which
  // is 4567.
  const qsizetype at = startup_id.lastIndexOf("_TIME");
  if (at < 0) return std::nullopt;
  bool ok = false;
  const qulonglong time = startup_id.mid(at + 5).toULongLong(&ok);
  // Trailing non-digits make the parse fail. Zero, and values past 32 bits (X timestamps are
  // 32-bit), give nothing.
  if (!ok || time == 0 || time > 0xffffffffULL) return std::nullopt;
  return static_cast<std::uint32_t>(time);
}

void X11CompleteStartup(std::uint32_t window, const QByteArray& startup_id) {
  xcb_connection_t* c = Connection();
  if (!c || !window || startup_id.isEmpty()) return;
  QByteArray id;
  for (char ch : startup_id) {
    if (ch == ' ' || ch == '"' || ch == '\\') id += '\\';
    id += ch;
  }
  // The message travels in pieces of 20 bytes, its terminating NUL included.
  const QByteArray message = "remove: ID=" + id + '\0';
  const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN"), more = Atom(c, "_NET_STARTUP_INFO");
  // A 45-byte message goes out as pieces at 0, 20 and 40; the last copies 5 bytes, and the rest
  // stays zero from the {} initialisation. Only the first piece carries the BEGIN type.
  for (qsizetype at = 0; at < message.size(); at += 20) {
    xcb_client_message_event_t piece{};
    piece.response_type = XCB_CLIENT_MESSAGE;
    piece.format = 8;
    piece.window = window;
    piece.type = at == 0 ? begin : more;
    std::memcpy(piece.data.data8, message.constData() + at,
                static_cast<std::size_t>(std::min<qsizetype>(20, message.size() - at)));
    // Startup-notification listeners watch the root window under PropertyChangeMask, so that is
    // the mask the pieces go out under.
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&piece));
  }
  xcb_flush(c);
}

std::optional<X11Key> X11KeyOf(const QKeySequence& keys) {
  xcb_connection_t* c = Connection();
  if (!c || keys.isEmpty()) return std::nullopt;
  // Only the first chord counts: "Ctrl+K, Ctrl+L" becomes Ctrl+K.
  const QKeyCombination combination = keys[0];
  const std::uint32_t keysym = KeysymOf(combination.key());
  const std::uint8_t code = keysym ? KeyCodeOf(c, keysym) : 0;
  if (!code) return std::nullopt;
  const Qt::KeyboardModifiers held = combination.keyboardModifiers();
  std::uint16_t modifiers = 0;
  if (held & Qt::ShiftModifier) modifiers |= XCB_MOD_MASK_SHIFT;
  if (held & Qt::ControlModifier) modifiers |= XCB_MOD_MASK_CONTROL;
  // Alt and Meta map to the conventional Mod1 and Mod4, not to bits looked up in the server's
  // modifier map.
  if (held & Qt::AltModifier) modifiers |= XCB_MOD_MASK_1;
  if (held & Qt::MetaModifier) modifiers |= XCB_MOD_MASK_4;
  return X11Key{code, modifiers};
}

bool X11GrabKey(const X11Key& key) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const std::uint16_t locks = LockMasks(c);
  bool refused = false;
  // Every subset of the two lock masks.
  for (std::uint16_t extra = locks;; extra = static_cast<std::uint16_t>((extra - 1) & locks)) {
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(c, 1, Root(c), static_cast<std::uint16_t>(key.modifiers | extra),
                             key.code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // The checked request is waited on each time, so a BadAccess is seen for the exact combination
    // it hit.
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
      refused = true;
      std::free(error);
    }
    if (extra == 0) break;
  }
  // Combinations that did get grabbed are released too, so a refusal leaves no partial grab
  // behind.
  if (refused) X11UngrabKey(key);
  return !refused;
}

void X11UngrabKey(const X11Key& key) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const std::uint16_t locks = LockMasks(c);
  // The same subset walk as X11GrabKey, so each combination grabbed there is released.
  for (std::uint16_t extra = locks;; extra = static_cast<std::uint16_t>((extra - 1) & locks)) {
    xcb_ungrab_key(c, key.code, Root(c), static_cast<std::uint16_t>(key.modifiers | extra));
    if (extra == 0) break;
  }
  xcb_flush(c);
}

bool X11IsKeyPress(const void* event, const X11Key& key, std::uint32_t* time) {
  xcb_connection_t* c = Connection();
  const auto* generic = static_cast<const xcb_generic_event_t*>(event);
  // The top bit marks events sent with SendEvent; masking it off lets those match as well.
  if (!c || (generic->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  const auto* press = static_cast<const xcb_key_press_event_t*>(event);
  // Only Shift, Control, Mod1 and Mod4 are compared. Lock states and other bits are ignored, which
  // matches the lock combinations grabbed.
  const std::uint16_t wanted =
      XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
  if (press->detail != key.code || (press->state & wanted) != key.modifiers) return false;
  if (time) *time = press->time;
  return true;
}

bool X11CanSendKeys() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  // xcb queries the extension on first use and keeps the answer for the connection.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_test_id);
  return extension && extension->present;
}

bool X11SendShiftInsert() {
  xcb_connection_t* c = Connection();
  if (!X11CanSendKeys()) return false;
  const std::uint8_t shift = KeyCodeOf(c, ShiftKeysym), insert = KeyCodeOf(c, InsertKeysym);
  if (!shift || !insert) return false;
  const xcb_window_t root = Root(c);
  // XTEST reads the time as a delay, so XCB_CURRENT_TIME (0) means no delay. The root and
  // coordinates do not matter for key events.
  auto send = [&](std::uint8_t type, std::uint8_t code) {
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
  };
  // Shift goes down before Insert and up after it, so the focused window sees Insert while Shift
  // is held.
  send(XCB_KEY_PRESS, shift);
  send(XCB_KEY_PRESS, insert);
  send(XCB_KEY_RELEASE, insert);
  send(XCB_KEY_RELEASE, shift);
  xcb_flush(c);
  return true;
}

namespace {

// Asks the CLIPBOARD selection's owner for its TARGETS; true once any answer came.
bool OwnerAnswers(xcb_connection_t* c, int timeout_ms) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t clipboard = Atom(c, "CLIPBOARD"), targets = Atom(c, "TARGETS"),
                   property = Atom(c, "SNIPCARD_CLIPBOARD_CHECK");
  // XCB_ATOM_NONE is 0, so a failed atom lookup makes the check impossible, and the result is
  // true.
  if (!screen || !clipboard || !targets || !property) return true;
  auto owner =
      Own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return false;

  // A throwaway 1x1 input-only window, never mapped, to receive the conversion; it goes away with
  // the connection.
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  // The owner is asked to write TARGETS into that property on our window and then answers with
  // SelectionNotify.
  xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
  xcb_flush(c);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  pollfd watched{xcb_get_file_descriptor(c), POLLIN, 0};
  for (;;) {
    // Queued events are drained first. Any SelectionNotify counts as an answer, even one with no
    // property, which is a refusal.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
      std::free(event);
      if (answer) return true;
    }
    // The remaining time is recomputed each round, so poll never waits past the deadline: with 200
    // ms allowed and 150 gone, it waits 50.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || xcb_connection_has_error(c)) return false;
    ::poll(&watched, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

bool X11ClipboardAnswers(int timeout_ms) {
  // Our own clipboard is answered inside this process; asking it over X would wait on the
  // very thread that is asking.
  if (!RunsOnX11() || QGuiApplication::clipboard()->ownsClipboard()) return true;
  // Qt's connection would deliver the answer to Qt, not to us.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // A connection that failed to open counts as answering. It must still be disconnected to free
  // it.
  const bool answers = xcb_connection_has_error(connection) || OwnerAnswers(connection, timeout_ms);
  xcb_disconnect(connection);
  return answers;
}
