# shellcheck shell=bash
# Helpers shared by the end-to-end tests: checks, waiting on conditions, a session bus with
# the accessibility bus on it, and controls found by their accessible names as a screen
# reader finds them. Sourced by the tests.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$e2e_dir/../../scripts/xsession.sh"

# A test that cannot run on this machine exits with this code, which ctest counts as skipped.
readonly SKIPPED=77

# What a test leaves behind is undone at its exit by the one trap set here. The test registers
# each process it starts, the steps that undo what it did to the system, and the files and
# folders it made: the processes are ended first, the virtual display next, then the steps
# run, and last the files go.
exit_pids=()
exit_steps=()
exit_paths=()
# at_exit_kill PID...: ends those processes at the exit, when still running. A stopped one is
# woken, or it would never see the signal.
at_exit_kill() { exit_pids+=("$@"); }
# at_exit FUNCTION: calls FUNCTION at the exit, once the processes have ended.
at_exit() { exit_steps+=("$1"); }
# at_exit_remove PATH...: removes those files and folders at the exit.
at_exit_remove() { exit_paths+=("$@"); }
cleanup() {
  local pid step
  for pid in ${exit_pids[@]+"${exit_pids[@]}"}; do
    kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null
  done
  stop_virtual_display
  wait 2>/dev/null
  for step in ${exit_steps[@]+"${exit_steps[@]}"}; do "$step"; done
  [ ${#exit_paths[@]} -eq 0 ] || rm -rf "${exit_paths[@]}"
}
trap cleanup EXIT

# entry_text TITLE BODY [TITLE BODY]...: the entry text file (scard.txt) of those entries,
# each BODY written as given (its lines joined by CR LF).
entry_text() {
  printf '%s\r\n' '-- Project Environment Data --' 'Revision = 1.2' "Number Phrases = $(($# / 2))      "
  while [ $# -ge 2 ]; do
    printf 'title    =%s\r\nbody     =%s\r\nendbody  =\r\n' "$1" "$2"
    shift 2
  done
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if [ "$2" == "$3" ]; then echo "ok: $1 ($SECONDS s)"; else fail "$1: expected [$3], got [$2]"; fi; }
skip() { echo "SKIPPED: $*"; exit "$SKIPPED"; }

# Ends the test with its verdict; shows LOG (a file) when a check failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    [ -n "${1:-}" ] && [ -s "$1" ] && { echo "--- $1"; tail -n 40 "$1"; }
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, for at most SECONDS.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Runs the calling test again inside a D-Bus session of its own, where the accessibility
# bus starts on demand, and with a runtime folder of its own, SNIPCARD_E2E_RUNTIME: the buses,
# sockets and settings of two tests running at once never meet. Returns in the inner run. Qt's
# accessibility bridge is switched on, as a running screen reader would have it.
own_session() {
  if [ -z "${SNIPCARD_E2E_RUNTIME:-}" ]; then
    command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing (package dbus-bin)"
    SNIPCARD_E2E_RUNTIME=$(mktemp -d)
    chmod 700 "$SNIPCARD_E2E_RUNTIME"
    export SNIPCARD_E2E_RUNTIME XDG_RUNTIME_DIR=$SNIPCARD_E2E_RUNTIME
    # The settings too are the test's own: a window size or a shortcut that another test or the
    # user stored never reaches it, and it stores none for them. A test may choose its own.
    export XDG_CONFIG_HOME=$SNIPCARD_E2E_RUNTIME/config
    mkdir -p "$XDG_CONFIG_HOME"
    at_exit_remove "$SNIPCARD_E2E_RUNTIME"
    dbus-run-session -- "$0" "$@"
    exit "$?"
  fi
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The other program (gtk_field.py), which a test starts as the coprocess "other": tell LINE
# gives it one command and leaves its answer in "answer"; field_is TEXT, whether its field
# holds TEXT.
tell() {
  answer=
  # shellcheck disable=SC2154  # "other" is the test's coprocess
  printf '%s\n' "$1" >&"${other[1]}" && IFS= read -r -t 10 answer <&"${other[0]}"
}
field_is() { tell text && [ "$answer" == "$1" ]; }

# ui ARGS...: the AT-SPI helper (see ui.py).
ui() { "$e2e_dir/ui.py" "$@"; }

# click_at X Y [WINDOW]: a click at X, Y of the screen, or of WINDOW when given.
click_at() {
  if [ -n "${3:-}" ]; then
    xdotool mousemove --window "$3" "$1" "$2" click 1
  else
    xdotool mousemove "$1" "$2" click 1
  fi
}

# click PID ROLE NAME [WINDOW]: clicks the middle of program PID's control ROLE NAME, once
# it shows. Coordinates are the screen's, or WINDOW's when given (Wayland in weston).
click() {
  local at
  at=$(ui --pid "$1" --wait 10 where "$2" "$3") || { fail "no $2 \"$3\" to click"; return 1; }
  # shellcheck disable=SC2086
  click_at $at "${4:-}"
}

# open_list PID [WINDOW]: opens program PID's entry list with a click on its arrow.
open_list() {
  local x y width height
  read -r x y width height < <(ui --pid "$1" --wait 10 box "combo box" "*") ||
    { fail "no entry list"; return 1; }
  click_at $((x + width - 8)) $((y + height / 2)) "${2:-}"
}

# pick PID TITLE [WINDOW]: picks the entry TITLE from program PID's list with the mouse,
# as a user does: opens the list, then clicks the item.
pick() {
  open_list "$1" "${3:-}" && click "$1" "list item" "$2" "${3:-}"
}

# main_window PID: waits for program PID's first window, its main window, and prints its id.
main_window() {
  wait_for 20 xdotool search --all --onlyvisible --pid "$1" --class snipcard &&
    xdotool search --all --onlyvisible --pid "$1" --class snipcard | head -1
}
# box PID [SECONDS]: waits for a message box of program PID (10 seconds unless told) and
# prints its id.
box() {
  wait_for "${2:-10}" xdotool search --all --onlyvisible --pid "$1" --name '^Snipcard$' &&
    xdotool search --all --onlyvisible --pid "$1" --name '^Snipcard$' | head -1
}
# size_is WINDOW "W x H": the window's outer frame has that size.
size_is() { read -r _ _ w h < <(frame_geometry "$1"); [ "$w x $h" == "$2" ]; }
# What another program would paste, and whether it is TEXT.
clipboard() { timeout 5 xclip -o -selection clipboard; }
clipboard_is() { [ "$(clipboard)" == "$1" ]; }
