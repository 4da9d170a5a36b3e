# A virtual X session for running Snipcard without a display, and helpers to look at its
# window. Sourced by run.sh, scripts/screenshots.sh and the end-to-end test.

# Starts Xvfb on a free display with openbox on it, and exports DISPLAY. The process ids
# go to XVFB_PID and WM_PID; stop_virtual_display ends both.
start_virtual_display() {
  local n display=
  for n in $(seq 120 400); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }
  done
  [ -n "$display" ] || { echo "no free X display number" >&2; return 1; }
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  WM_PID=$!
  sleep 0.5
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
