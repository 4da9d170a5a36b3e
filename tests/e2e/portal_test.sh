#!/usr/bin/env bash
# The global shortcut of a Wayland session through the desktop portal, against a stand-in on
# this test's own session bus that logs each call: Snipcard names itself to the portal's
# registry before any other call, binds the key at every start, and binds it once a portal
# comes to the bus after Snipcard started; the shortcut bound late brings the window forward.
# The paste through the portal's remote desktop: a session of keyboard alone whose permission
# the desktop keeps, asked of the user at the first start only, and Shift+Insert pressed and
# released as key codes once the other program has the focus again.
#   portal_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"
command -v xdotool >/dev/null || skip "xdotool is missing"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is missing"

work=$(mktemp -d)
log=$work/program.log
export XDG_CONFIG_HOME=$work/config
at_exit_remove "$work"
start_virtual_display || exit 1

data=$work/data
mkdir -p "$data"
entry_text Signature regards | iconv -f UTF-8 -t WINDOWS-1252 >"$data/scard.txt"
# What a portal is asked, in order, to bind the default key.
calls="register io.github.snipcard.Snipcard
get org.freedesktop.portal.GlobalShortcuts version
create-session
bound summon CTRL+ALT+Insert"

# start_portal: the stand-in, its orders on descriptor 8, its calls in portal.log.
start_portal() {
  rm -f "$work/portal.in" "$work/portal.out"
  : >"$work/portal.log"
  mkfifo "$work/portal.in"
  /usr/bin/python3 "$e2e_dir/portal_standin.py" "$work/portal.log" <"$work/portal.in" \
    >"$work/portal.out" 2>>"$log" &
  portal=$!
  at_exit_kill "$portal"
  exec 8>"$work/portal.in"
  wait_for 10 grep -q ready "$work/portal.out" || fail "the portal stand-in did not start"
}
stop_portal() {
  printf 'quit\n' >&8
  exec 8>&-
  wait "$portal"
}
# start_program: Snipcard on XWayland in a Wayland session, its window's id in window.
start_program() {
  (cd "$data" && exec env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-none \
    QT_QPA_PLATFORM=xcb "$program") >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
  window=$(main_window "$app") || fail "no main window"
}
stop_program() {
  kill "$app"
  wait "$app" 2>/dev/null
}
bound() { grep -q '^bound ' "$work/portal.log"; }

# 1. The registry first, then the shortcut; and so at the next start again.
start_portal
for start in first second; do
  : >"$work/portal.log"
  start_program
  wait_for 10 bound || fail "nothing was bound at the $start start"
  check "the calls of the $start start, in order" "$(cat "$work/portal.log")" "$calls"
  stop_program
done
stop_portal

# 2. A portal that comes after Snipcard started is told the key, and its shortcut works.
: >"$work/portal.log"
start_program
check "no portal, no calls" "$(cat "$work/portal.log")" ""
start_portal
wait_for 10 bound || fail "nothing was bound once the portal came"
check "the calls once the portal came, in order" "$(cat "$work/portal.log")" "$calls"
xdotool windowminimize --sync "$window" >/dev/null 2>&1
printf 'activate\n' >&8
wait_for 10 ui --pid "$app" state "combo box" "*" focused ||
  fail "the shortcut bound late did not bring the window forward"
stop_program
stop_portal

# 3. A summoned choice is pasted through the remote desktop; the next start hands back the
#    token the desktop gave, so the user is not asked again.
coproc other { exec /usr/bin/python3 "$e2e_dir/gtk_field.py" 2>>"$log"; }
at_exit_kill "${other_PID:?}"
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]; }
wait_for 20 xdotool search --onlyvisible --pid "$other_PID" --name '^Other program$' ||
  fail "the other program did not show"
other_id=$(xdotool search --onlyvisible --pid "$other_PID" --name '^Other program$' | head -1)
conf=$XDG_CONFIG_HOME/snipcard/snipcard.conf
typed() { grep -q '^keycode 42 0$' "$work/portal.log"; }
start_portal
for start in first second; do
  start_program
  wait_for 10 bound || fail "nothing was bound at the $start start"
  : >"$work/portal.log"
  tell "set Dear Sir, "
  xdotool windowactivate --sync "$other_id" >/dev/null 2>&1
  wait_for 5 active_is "$other_id" || fail "the other program is not active ($start start)"
  printf 'activate\n' >&8
  wait_for 10 ui --pid "$app" state "combo box" "*" focused ||
    fail "the shortcut did not bring the window forward ($start start)"
  xdotool type --delay 50 "signa"
  wait_for 5 ui --pid "$app" state "list item" Signature showing
  xdotool key Return
  wait_for 10 typed || fail "no keys were sent through the portal ($start start)"
  if [ "$start" == first ]; then
    token=- asked=" asked the user" given=restore-1
  else
    token=restore-1 asked='' given=restore-2
  fi
  check "the remote desktop's calls at the $start start, in order" "$(cat "$work/portal.log")" \
    "get org.freedesktop.portal.RemoteDesktop AvailableDeviceTypes
remote-create-session
select-devices types 1 persist 2 token $token
start$asked
keycode 42 1
keycode 110 1
keycode 110 0
keycode 42 0"
  wait_for 5 field_is "Dear Sir, regards" || true
  check "pasted into the other program ($start start)" "$answer" "Dear Sir, regards"
  check "the focus is back in the other program ($start start)" \
    "$(active_is "$other_id" && echo yes)" yes
  wait_for 5 grep -q "^PasteGrant=$given\$" "$conf" ||
    fail "the token the desktop gave is not in snipcard.conf ($start start)"
  stop_program
done
stop_portal
finish "$log"
