#!/usr/bin/env bash
# The real program on a Wayland compositor: weston with its kiosk shell, shown through its
# X11 backend inside a virtual X session, with XWayland. Started where only Wayland is, the
# program runs natively: every command and the clipboard work and the close keeps the
# stored place. Started where XWayland is too, it runs on X11. Where this machine cannot
# run weston, the test says why and counts as skipped.
#   wayland_session_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

command -v weston >/dev/null || skip "weston is not installed (package weston)"
command -v wl-paste >/dev/null || skip "wl-paste is not installed (package wl-clipboard)"
command -v Xwayland >/dev/null || skip "Xwayland is not installed (package xwayland)"
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null)" ] ||
  skip "Qt's Wayland platform is not installed (package qt6-wayland)"
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
start_virtual_display || exit 1

socket=snipcard-test-$$
weston --backend=x11-backend.so --shell=kiosk-shell.so --socket="$socket" --use-pixman \
  --width=800 --height=500 --xwayland --log="$work/weston.log" >/dev/null 2>&1 &
weston=$!
at_exit_kill "$weston"
if ! wait_for 20 test -S "$XDG_RUNTIME_DIR/$socket" ||
  ! wait_for 10 grep -q 'xserver listening on display' "$work/weston.log"; then
  skip "weston does not start on this machine: $(tail -n 3 "$work/weston.log" 2>/dev/null)"
fi
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
# The X window that shows weston's output: a click in it reaches the Wayland client at the
# same offset, since the kiosk shell gives the client the whole output.
output=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$work/weston.log")
wl() { WAYLAND_DISPLAY=$socket "$@"; }
wl_clipboard() { wl timeout 5 wl-paste -n 2>/dev/null; }
wl_clipboard_is() { [ "$(wl_clipboard)" == "$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
pref() { sed -n "$1p" "$data/scard.prf" | tr -d '\r'; }

data=$work/data
mkdir "$data"
entry_text one 'first body' two 'second body' >"$data/scard.txt"
printf 'XPOS      ; 123\r\nYPOS      ; 77\r\nDisplay   ; big\r\nAllOnTop  ; ontop\r\n' \
  >"$data/scard.prf"

# 1. Only WAYLAND_DISPLAY set: the program runs on Wayland, its window known by the
#    desktop entry's name.
wl wl-copy "copied before"
(cd "$data" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client "$program") \
  >"$log" 2>&1 &
app=$!
at_exit_kill "$app"
ui --pid "$app" --wait 30 where frame Rudazodor >/dev/null || fail "no main window on Wayland"
check "runs on Wayland" "$(grep -c -m1 ' -> wl_display@1\.get_registry' "$log")" 1
check "app id is the desktop entry's name" \
  "$(grep -o -m1 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$log" | sed 's/.*("\(.*\)")/\1/')" \
  io.github.snipcard.Snipcard
check "clipboard after start-up" "$(wl_clipboard)" "copied before"
check "Always On Top keeps its check mark" \
  "$(ui --pid "$app" state "menu item" "Always On Top" checked && echo yes)" yes

# 2. A pick with the mouse leaves the body on the clipboard for other Wayland programs.
# Weston takes the pointer once it has entered its window.
xdotool mousemove 1000 700
xdotool mousemove --window "$output" 400 250
pick "$app" two "$output"
# A click that a busy compositor did not deliver leaves the clipboard as it was: the list is
# closed and the pick made once more.
if ! wait_for 3 wl_clipboard_is "second body"; then
  xdotool key Escape
  pick "$app" two "$output"
fi
wait_for 5 wl_clipboard_is "second body"
check "clipboard after a pick with the mouse" "$(wl_clipboard)" "second body"

# 3. "X" ends the program and keeps the stored place, which Wayland does not tell.
click "$app" "push button" X "$output"
wait_for 10 ended "$app" || fail "the program did not end on X"
check "stored place after the close" "$(pref 1) $(pref 2)" "XPOS      ; 123 YPOS      ; 77"
check "stored stacking after the close" "$(pref 4)" "AllOnTop  ; ontop"

# 4. With XWayland's DISPLAY set as well, the program runs on X11.
(cd "$data" && exec env DISPLAY="$xwayland" WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client \
  "$program") >"$log" 2>&1 &
app=$!
at_exit_kill "$app"
DISPLAY=$xwayland wait_for 30 xdotool search --all --onlyvisible --pid "$app" --class snipcard
check "runs on X11 beside Wayland" \
  "$(DISPLAY=$xwayland xdotool search --all --onlyvisible --pid "$app" --class snipcard |
    wc -l)" 1
check "no Wayland connection beside XWayland" "$(grep -c 'wl_display@' "$log")" 0
kill -TERM "$app"
wait "$app" 2>/dev/null

finish "$log"
