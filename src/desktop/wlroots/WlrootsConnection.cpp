/*
 * Keeps a Wayland client connection bound to a seat, the wlr foreign toplevel manager and the
 * virtual keyboard manager. Open binds them over three round trips; each announced toplevel gets a
 * Handle in handles_, whose events fill a pending Toplevel that OnDone copies into toplevels_ and
 * OnClosed removes, each calling changed. Dispatch and Sync run those events from the caller's
 * loop, and SendShiftInsert makes one virtual keyboard with an Insert-only keymap on first use.
 */
#include "WlrootsConnection.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace {

// The virtual keyboard's keymap: one key, Insert, at the evdev code that names it, whatever
// layout the user's own keyboard has. XKB numbers keys 8 above evdev.
constexpr char Keymap[] = R"(xkb_keymap {
  xkb_keycodes "snipcard" { minimum = 8; maximum = 255; <INS> = 118; };
  xkb_types "snipcard" { include "complete" };
  xkb_compatibility "snipcard" { include "complete" };
  xkb_symbols "snipcard" { key <INS> { [ Insert ] }; };
};
)";
// Shift's bit in the modifier masks: the first of the standard modifiers, in every keymap.
constexpr std::uint32_t ShiftMask = 1;

// Event time in milliseconds from the steady clock, cut to 32 bits as the protocol takes it, so it
// wraps about every 49.7 days.
std::uint32_t Milliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// One toplevel's handle and what its events told since the last "done".
struct WlrootsConnection::Handle {
  // owner and id let the static callbacks, which get only this Handle as data, reach the
  // connection and its map entries.
  WlrootsConnection* owner = nullptr;
  Id id = 0;
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  Toplevel pending;
};

namespace {

// Events ignored here still need a function in their listener slot.
void Output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
void Finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

}  // namespace

std::unique_ptr<WlrootsConnection> WlrootsConnection::Open() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<WlrootsConnection> connection(new WlrootsConnection);
  connection->display_ = display;
  connection->registry_ = wl_display_get_registry(display);
  static const wl_registry_listener RegistryListener{Global, GlobalRemoved};
  wl_registry_add_listener(connection->registry_, &RegistryListener, connection.get());
  // The globals first, then the toplevels the manager announces, then each one's state.
  for (int i = 0; i < 3; ++i)
    if (wl_display_roundtrip(display) < 0) return nullptr;
  // Any of the three globals missing returns null, and the unique_ptr then destroys whatever was
  // bound.
  if (!connection->seat_ || !connection->toplevel_manager_ || !connection->keyboard_manager_)
    return nullptr;
  return connection;
}

void WlrootsConnection::Global(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
  auto& self = *static_cast<WlrootsConnection*>(data);
  // Only the first global of each kind is bound; later ones fall through.
  if (!self.seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
    self.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (!self.toplevel_manager_ &&
             std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
    // The version is capped at 3, the highest whose handle events, parent included, the eight-slot
    // listener below covers.
    self.toplevel_manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
    static const zwlr_foreign_toplevel_manager_v1_listener ManagerListener{NewToplevel, Finished};
    zwlr_foreign_toplevel_manager_v1_add_listener(self.toplevel_manager_, &ManagerListener, &self);
  } else if (!self.keyboard_manager_ &&
             std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    self.keyboard_manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void WlrootsConnection::NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                    zwlr_foreign_toplevel_handle_v1* handle) {
  auto& self = *static_cast<WlrootsConnection*>(data);
  // The Handle lives in handles_ through a unique_ptr, so the address given as listener data stays
  // put while the map changes.
  auto entry = std::make_unique<Handle>();
  entry->owner = &self;
  // Ids run from 1 and are never reused, leaving 0 to mean none.
  entry->id = self.next_id_++;
  entry->handle = handle;
  static const zwlr_foreign_toplevel_handle_v1_listener HandleListener{
      OnTitle, OnAppId, Output, Output, OnState, OnDone, OnClosed, Parent};
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &HandleListener, entry.get());
  self.handles_[entry->id] = std::move(entry);
}

WlrootsConnection::Handle& WlrootsConnection::HandleOf(void* data) {
  return *static_cast<Handle*>(data);
}

void WlrootsConnection::OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
  // A null title or app id is kept as an empty string.
  HandleOf(data).pending.title = title ? title : "";
}

void WlrootsConnection::OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id) {
  HandleOf(data).pending.app_id = app_id ? app_id : "";
}

void WlrootsConnection::OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  const auto* begin = static_cast<const std::uint32_t*>(states->data);
  // The array's size is in bytes: 8 bytes hold two states.
  const auto* end = begin + states->size / sizeof(std::uint32_t);
  HandleOf(data).pending.activated =
      std::find(begin, end, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) != end;
}

void WlrootsConnection::OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
  Handle& handle = HandleOf(data);
  // pending is copied, not moved, so the next update's events change only the fields they name and
  // the rest carry over.
  handle.owner->toplevels_[handle.id] = handle.pending;
  handle.owner->Changed();
}

void WlrootsConnection::OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* toplevel) {
  Handle& handle = HandleOf(data);
  WlrootsConnection& owner = *handle.owner;
  // The id is copied first because erasing from handles_ frees the Handle this reference names.
  const Id id = handle.id;
  zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
  owner.toplevels_.erase(id);
  owner.handles_.erase(id);
  owner.Changed();
}

WlrootsConnection::~WlrootsConnection() {
  // Toplevel handles go before their manager, and the display is disconnected last.
  for (auto& [id, handle] : handles_) zwlr_foreign_toplevel_handle_v1_destroy(handle->handle);
  if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
  // Destroyed as a bare proxy, sending no request.
  if (keyboard_manager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyboard_manager_));
  if (toplevel_manager_) zwlr_foreign_toplevel_manager_v1_destroy(toplevel_manager_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) wl_display_disconnect(display_);
}

int WlrootsConnection::Fd() const {
  return wl_display_get_fd(display_);
}

bool WlrootsConnection::Dispatch() {
  // Reading needs an empty queue: events already read are dispatched until prepare_read succeeds.
  while (wl_display_prepare_read(display_) != 0)
    if (wl_display_dispatch_pending(display_) < 0) return false;
  wl_display_flush(display_);
  if (wl_display_read_events(display_) < 0) return false;
  return wl_display_dispatch_pending(display_) >= 0;
}

bool WlrootsConnection::Sync() {
  return wl_display_roundtrip(display_) >= 0;
}

WlrootsConnection::Id WlrootsConnection::Active() const {
  // Returns the first toplevel in id order marked activated, or 0 when none is.
  for (const auto& [id, toplevel] : toplevels_)
    if (toplevel.activated) return id;
  return 0;
}

void WlrootsConnection::Activate(Id toplevel) {
  const auto handle = handles_.find(toplevel);
  if (handle == handles_.end()) return;
  zwlr_foreign_toplevel_handle_v1_activate(handle->second->handle, seat_);
  // Flushed at once, as no dispatch may follow soon to send it.
  wl_display_flush(display_);
}

bool WlrootsConnection::MakeKeyboard() {
  if (keyboard_) return true;
  const int fd = memfd_create("snipcard-keymap", MFD_CLOEXEC);
  if (fd < 0) return false;
  // The size sent includes the keymap text's terminating NUL.
  const bool written = write(fd, Keymap, sizeof Keymap) == static_cast<ssize_t>(sizeof Keymap);
  if (written) {
    // The keyboard is made only once the keymap is written, so a failed write leaves keyboard_
    // null and the next paste tries again.
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager_, seat_);
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, sizeof Keymap);
  }
  close(fd);
  return written;
}

bool WlrootsConnection::SendShiftInsert() {
  if (!MakeKeyboard()) return false;
  const std::uint32_t time = Milliseconds();
  constexpr std::uint32_t Pressed = WL_KEYBOARD_KEY_STATE_PRESSED;
  constexpr std::uint32_t Released = WL_KEYBOARD_KEY_STATE_RELEASED;
  // Shift goes as the modifier state alone, which every client reads its modifiers from: the
  // keymap needs no Shift key of its own.
  zwp_virtual_keyboard_v1_modifiers(keyboard_, ShiftMask, 0, 0, 0);
  zwp_virtual_keyboard_v1_key(keyboard_, time, KEY_INSERT, Pressed);
  zwp_virtual_keyboard_v1_key(keyboard_, time, KEY_INSERT, Released);
  // Shift is released after the key, so the seat is not left with it held.
  zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
  // The round trip waits until the compositor has taken the keys; false when the connection is
  // lost.
  return Sync();
}

void WlrootsConnection::Changed() {
  // changed may be unset, as WlrootsDesktop clears it when it goes.
  if (changed) changed();
}
