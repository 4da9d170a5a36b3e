#!/usr/bin/env bash
# Summon, type and paste on a wlroots compositor: the real program on sway (headless, no
# input devices) on Wayland, beside a GTK text field on sway's XWayland. (GTK's own Wayland
# backend here types and reads the clipboard, but pastes nothing on Shift+Insert or Ctrl+V
# from any virtual keyboard, wtype's included.) `snipcard --pick` run by sway comes
# forward with the keyboard; a typed part of a title and Enter put that entry's body into the
# field, which has the focus again; Esc gives the focus back without a paste; with "Paste
# Into the Previous Program" off the body is only on the clipboard. Keys are typed with
# wtype, a virtual keyboard as sway's own clients have. sway refuses to run as root: run as
# root, the test runs itself again as a throwaway user it makes. Where sway cannot run, the
# test says why and counts as skipped.
#   sway_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

for tool in sway swaymsg wtype wl-paste /usr/bin/python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/packages.sh)"
done
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null)" ] ||
  skip "Qt's Wayland platform is not installed (package qt6-wayland)"
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
  skip "GTK 3 for Python is not installed (packages python3-gi gir1.2-gtk-3.0)"

if [ "$(id -u)" -eq 0 ]; then
  if ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
    skip "no useradd or runuser to run sway as another user than root"
  fi
  user=snipcard-e2e-$$
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    skip "cannot make a user to run sway as"
  remove_user() { userdel "$user" 2>/dev/null; }
  at_exit remove_user
  runuser -u "$user" -- env -u TMPDIR -u XDG_RUNTIME_DIR -u SNIPCARD_E2E_RUNTIME "$0" "$@"
  exit $?
fi
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
export HOME=$work XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK

printf 'output HEADLESS-1 resolution 1024x700\nxwayland force\n' >"$work/sway.conf"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
at_exit_kill $!
ipc() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -1; }
has_ipc() { [ -n "$(ipc)" ]; }
wait_for 20 has_ipc || skip "sway does not start here: $(tail -n 3 "$work/sway.log")"
SWAYSOCK=$(ipc)
# sway picks its own socket name.
display=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s | head -1)
[ -n "$display" ] || skip "sway opened no Wayland socket: $(tail -n 3 "$work/sway.log")"
WAYLAND_DISPLAY=$(basename "$display")
export SWAYSOCK WAYLAND_DISPLAY

# A keyboard on the seat all along, as a user has: sway tells its clients of a keyboard only
# while one is there, and the one of each wtype goes when it ends.
wtype -s 3600000 &
at_exit_kill $!

# The window that has the keyboard focus: its app id, or an X11 window's title.
focused() {
  swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("focused") and node.get("type") == "con":
        print(node.get("app_id") or node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
focused_is() { [ "$(focused)" == "$1" ]; }
listed() { swaymsg -t get_tree | grep -q "\"\(app_id\|name\)\": \"$1\""; }
unlisted() { ! listed "$1"; }
clipboard() { timeout 5 wl-paste -n 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" == "$1" ]; }
ms() { date +%s%3N; }
readonly Snipcard=io.github.snipcard.Snipcard Field="Other program"

# The X display of sway's XWayland, as the programs sway starts have it.
swaymsg exec "echo \$DISPLAY >$work/display" >/dev/null
wait_for 10 test -s "$work/display" || skip "sway's XWayland does not start here"
xdisplay=$(cat "$work/display")
coproc other {
  DISPLAY=$xdisplay GDK_BACKEND=x11 exec /usr/bin/python3 "$e2e_dir/gtk_field.py" 2>>"$log"
}
at_exit_kill "${other_PID:?}"
field_is_not() { ! field_is "$1"; }
wait_for 20 listed "$Field" || fail "the GTK field's window did not show on sway"

data=$work/data
mkdir -p "$data"
# A body outside ASCII that the designed file holds as it is.
readonly Body='Schöne Grüße – 5 €'
entry_text 'Postal address' 'Main street 1' 'Grüße' "$Body" 'Signature' 'regards' |
  iconv -f UTF-8 -t WINDOWS-1252 >"$data/scard.txt"
start_program() {
  (cd "$data" && exec "$program") >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
  wait_for 30 listed "$Snipcard" || fail "no Snipcard window on sway"
}
stop_program() {
  kill -TERM "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  wait_for 10 unlisted "$Snipcard"
}
# type_until_shown TEXT TITLE: types TEXT into Snipcard's field, and waits for the list of
# matches to show the entry TITLE, as a user sees it before pressing Enter.
type_until_shown() {
  wtype "$1"
  ui --pid "$app" --wait 10 state "list item" "$2" showing >/dev/null ||
    fail "typing \"$1\" did not show \"$2\" among the matches"
}
printf '#!/bin/sh\ncd "%s" && exec "%s" --pick\n' "$data" "$program" >"$work/pick.sh"
chmod +x "$work/pick.sh"

# summon TEXT: the field has the focus and holds TEXT; sway runs --pick, and Snipcard comes
# forward with the keyboard.
summon() {
  swaymsg "[title=\"$Field\"] focus" >/dev/null
  wait_for 10 focused_is "$Field" || fail "the field's window has no focus before the summon"
  tell "set $1"
  local start
  start=$(ms)
  swaymsg exec "$work/pick.sh" >/dev/null
  wait_for 10 focused_is "$Snipcard" ||
    fail "--pick did not bring Snipcard forward with the keyboard"
  echo "info: --pick to the keyboard in Snipcard: $(($(ms) - start)) ms"
}

start_program

# 1. A summon, a typed part of a title, Enter: the body is typed into the field, which has
#    the focus again.
summon ""
type_until_shown "grü" "Grüße"
start=$(ms)
wtype -k Return
wait_for 10 field_is "$Body"
echo "info: Enter to the text in the other program: $(($(ms) - start)) ms"
check "the field after the summoned choice" "$(tell text && echo "$answer")" "$Body"
wait_for 5 focused_is "$Field"
check "the focus after the choice" "$(focused)" "$Field"
check "Snipcard still listed" "$(listed "$Snipcard" && echo yes)" yes

# 2. Esc gives the focus back and pastes nothing.
summon "kept"
wtype -k Escape
wait_for 10 focused_is "$Field"
check "the focus after Esc" "$(focused)" "$Field"
wait_for 2 field_is_not kept
check "the field after Esc" "$(tell text && echo "$answer")" "kept"

# 3. The option off: the choice is on the clipboard only.
stop_program
mkdir -p "$XDG_CONFIG_HOME/snipcard"
printf '[Summon]\nPasteIntoPreviousProgram=false\n' >"$XDG_CONFIG_HOME/snipcard/snipcard.conf"
start_program
summon "untouched"
type_until_shown "sig" "Signature"
wtype -k Return
wait_for 10 clipboard_is "regards"
check "the clipboard with the option off" "$(clipboard)" "regards"
wait_for 10 focused_is "$Field"
check "the focus with the option off" "$(focused)" "$Field"
wait_for 2 field_is_not untouched
check "the field with the option off" "$(tell text && echo "$answer")" "untouched"

stop_program
tell quit
finish "$log"
