#!/usr/bin/env bash
# The global shortcut of a Wayland session through the desktop portal, against a stand-in on
# this test's own session bus that logs each call: Snipcard names itself to the portal's
# registry before any other call, binds the key at every start, and binds it once a portal
# comes to the bus after Snipcard started; the shortcut bound late brings the window forward.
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
finish "$log"
