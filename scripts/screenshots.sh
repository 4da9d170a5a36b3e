#!/usr/bin/env bash
# Makes the README's screenshots: Snipcard with a small sample book, in each layout, on a
# virtual X display with a window manager. Writes docs/big-display.png and
# docs/small-display.png.
#   scripts/screenshots.sh [PROGRAM]     (default: a Release build made here)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/packages.sh
install_missing_packages

program=${1:-}
if [ -z "$program" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
  cmake --build build/release --target snipcard >/dev/null
  program=$root/build/release/src/ui/snipcard
fi

work=$(mktemp -d)
trap 'kill "${app:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
display=:$((300 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

printf '%s\r\n' '-- Project Environment Data --' 'Revision = 1.2' 'Number Phrases = 3      ' \
  'title    =Postal address' 'body     =The Snipcard team' '12 Example Lane' 'Sampletown' \
  'endbody  =' 'title    =Meeting reply' \
  'body     =Thank you for the invitation. I will be there on time.' 'endbody  =' \
  'title    =Signature' 'body     =Kind regards,' 'A. User' 'endbody  =' > "$work/scard.txt"

shoot() {  # shoot LAYOUT OUTPUT
  printf 'XPOS      ; 40\r\nYPOS      ; 40\r\nDisplay   ; %s\r\nAllOnTop  ; onbottom\r\n' "$1" \
    > "$work/scard.prf"
  (cd "$work" && exec "$program") >/dev/null 2>&1 &
  app=$!
  for _ in $(seq 100); do xdotool search --onlyvisible --class snipcard >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1.5
  local id extents
  id=$(xdotool search --onlyvisible --class snipcard | head -1)
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  read -r x y w h < <(xwininfo -id "$id" | awk -v e="${extents:-0 0 0 0}" '
    BEGIN { split(e, f, " ") }
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
    END { print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4] }')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
  kill "$app"
  wait "$app" 2>/dev/null || true
}

mkdir -p docs
shoot big docs/big-display.png
shoot small docs/small-display.png
echo "Wrote docs/big-display.png and docs/small-display.png"
