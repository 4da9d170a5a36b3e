# shellcheck shell=bash
# A virtual X session for running Snipcard without a display, and helpers to look at its
# window. Sourced by run.sh, scripts/screenshots.sh and the end-to-end test.

# Starts Xvfb on a display number it picks itself, so two sessions at once never share a
# server, with openbox on it, and exports DISPLAY. The process ids go to XVFB_PID and
# WM_PID; stop_virtual_display ends both. Fails when either does not come up.
start_virtual_display() {
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  local ready number=
  ready=$(mktemp)
  # Xvfb writes the number of its display to descriptor 3 once it takes connections. Without
  # -noreset it would reset whenever its last client leaves, and refuse the next one meanwhile.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    number=$(head -n 1 "$ready")
    [ -n "$number" ] || ! kill -0 "$XVFB_PID" 2>/dev/null && break
    sleep 0.1
  done
  rm -f "$ready"
  if [ -z "$number" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=:$number
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer" >&2; return 1; }
  local wm_log
  wm_log=$(mktemp)
  openbox >"$wm_log" 2>&1 &
  WM_PID=$!
  # openbox has taken over once it names itself on the root window.
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      rm -f "$wm_log"
      return 0
    fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "openbox did not start on $DISPLAY:" >&2
  cat "$wm_log" >&2
  rm -f "$wm_log"
  return 1
}

stop_virtual_display() {
  kill "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
}

# The one shown window of the program (captioned in the big display, not in the small one).
snipcard_window() {
  local found
  found=$(xdotool search --onlyvisible --class snipcard 2>/dev/null | head -1)
  [ -n "$found" ] && echo "$found"
}

# Waits up to SECONDS for the program's window to show.
wait_for_snipcard_window() {
  for _ in $(seq $(($1 * 10))); do snipcard_window >/dev/null && return 0; sleep 0.1; done
  return 1
}

# Prints the left, top, width and height of window WINDOW's outer frame.
frame_geometry() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  xwininfo -id "$1" | awk -v e="${extents:-0 0 0 0}" '
    BEGIN { split(e, f, " ") }
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
    END { print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4] }'
}

# Waits up to SECONDS until window WINDOW has been painted and holds still: two pictures of
# it taken a tenth of a second apart are the same. Fails when it never settles.
wait_until_painted() {
  local previous='' current
  for _ in $(seq $(($1 * 10))); do
    current=$(import -window "$2" rgb:- 2>/dev/null | md5sum)
    [ -n "$previous" ] && [ "$current" = "$previous" ] && return 0
    previous=$current
    sleep 0.1
  done
  return 1
}
