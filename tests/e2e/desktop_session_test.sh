#!/usr/bin/env bash
# The real program in a real X session (Xvfb and openbox), checked as a person would see
# it: the files it leaves, the window's place and size, the clipboard as another program
# reads it, and the result of clicks.
#   desktop_session_test.sh PROGRAM
set -u
program=$(realpath "$1")
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if [ "$2" == "$3" ]; then echo "ok: $1"; else fail "$1: expected [$3], got [$2]"; fi; }

source "$(dirname "$0")/../../scripts/xsession.sh"
cleanup() { kill "${app:-}" 2>/dev/null; stop_virtual_display; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
start_virtual_display

wait_for() {  # wait_for SECONDS COMMAND...: until COMMAND succeeds
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
clipboard() { timeout 5 xclip -o -selection clipboard; }
click() {  # click X Y, inside the client area of the main window
  xdotool mousemove --window "$id" "$1" "$2" click 1
  sleep 0.5
}

start() {
  (cd "$work" && exec "$program") >"$work/program.log" 2>&1 &
  app=$!
  wait_for_snipcard_window 20 || { fail "no main window appeared"; cat "$work/program.log"; exit 1; }
  id=$(snipcard_window)
  sleep 1
}

# First run in an empty folder: what the user had copied stays on the clipboard.
printf 'copied before' | xclip -i -selection clipboard
start
check "clipboard after start-up" "$(clipboard)" "copied before"
check "entry files" "$(cd "$work" && ls scard.txt scards.dat | tr '\n' ' ')" "scard.txt scards.dat "
read -r left top width height < <(frame_geometry "$id")
check "outer size" "$width x $height" "583 x 390"

# A paste from another program's clipboard becomes entry 2.
printf 'From xclip\n\tsecond line' | xclip -i -selection clipboard
sleep 0.5
click 437 33   # PASTE, on the strip below the menu bar
check "pasted entry" "$(sed -n '7,9p' "$work/scard.txt" | tr -d '\r' | tr '\n' '|')" \
  "title    =From xclipsecond line|body     =From xclip|second line|"

# Picking entry 1 from the list puts its body back on the clipboard.
xdotool windowactivate --sync "$id" >/dev/null 2>&1
click 150 33
xdotool key Up
sleep 0.5
check "clipboard after picking entry 1" "$(clipboard)" "b"

# The small display: the strip without caption and border.
click 527 36   # the small-display icon
sleep 0.5
read -r left top width height < <(frame_geometry "$id")
check "small strip size" "$width x $height" "583 x 45"
# The caption is gone; the platform names an untitled window after the program.
check "small strip caption" "$(xdotool getwindowname "$id")" "snipcard"

# "X" writes the preferences and ends the program.
click 556 26   # X, in the strip under the 10-pixel band
wait_for 10 sh -c "! kill -0 $app" || fail "the program did not end on X"
check "preferences" "$(sed -n '3p' "$work/scard.prf" | tr -d '\r')" "Display   ; small"

# Ended by a signal, the program leaves the preferences as they were.
start
before=$(md5sum "$work/scard.prf")
kill -TERM "$app"
wait "$app" 2>/dev/null
check "preferences after a signal" "$(md5sum "$work/scard.prf")" "$before"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  cat "$work/program.log"
  exit 1
fi
echo "all checks passed"
