#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct wl_display;
struct wl_array;
struct wl_registry;
struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

// A Wayland connection of Snipcard's own to a wlroots compositor, beside the one Qt's windows
// use: the toplevel windows of every program with the one that is active, activating any of
// them as a task bar does, and a virtual keyboard of its own on the seat that types key codes.
class WlrootsConnection {
 public:
  // A toplevel window as the compositor last told of it.
  struct Toplevel {
    std::string title;
    std::string app_id;
    bool activated = false;
  };
  // A toplevel as this connection numbers them, from 1 on; 0 names none.
  using Id = std::uint64_t;

  // The connection to the compositor of WAYLAND_DISPLAY, with its toplevels listed, when it
  // offers a seat, the toplevel list and virtual keyboards; null otherwise.
  static std::unique_ptr<WlrootsConnection> Open();
  ~WlrootsConnection();
  WlrootsConnection(const WlrootsConnection&) = delete;
  WlrootsConnection& operator=(const WlrootsConnection&) = delete;

  // The connection's file descriptor, readable when the compositor sent something.
  int Fd() const;
  // Handles what the compositor sent, without waiting for more; false once the connection
  // is lost.
  bool Dispatch();
  // Handles everything the compositor sent before now: a round trip.
  bool Sync();

  const std::map<Id, Toplevel>& Toplevels() const { return toplevels_; }
  // The toplevel that has the keyboard focus; 0 for none.
  Id Active() const;
  // Asks the compositor to give the focus to toplevel on the seat.
  void Activate(Id toplevel);
  // Types Shift+Insert on the virtual keyboard: key codes of a keymap of its own, the same
  // keys on every layout. False when the connection is lost.
  bool SendShiftInsert();

  // Called whenever a toplevel came, changed or went.
  std::function<void()> changed;

 private:
  struct Handle;
  WlrootsConnection() = default;
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                          zwlr_foreign_toplevel_handle_v1* handle);
  // A toplevel's events: what they tell counts from its "done" on; "closed" ends it.
  static Handle& HandleOf(void* data);
  static void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title);
  static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* app_id);
  static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states);
  static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*);
  static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* toplevel);
  bool MakeKeyboard();
  void Changed();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevel_manager_ = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboard_manager_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  std::map<Id, Toplevel> toplevels_;
  std::map<Id, std::unique_ptr<Handle>> handles_;
  Id next_id_ = 1;
};
