#!/usr/bin/env bash
# Makes the README's screenshots: Snipcard with a small sample book, in each layout, on a
# virtual X display with a window manager. Writes docs/big-display.png and
# docs/small-display.png.
#   scripts/screenshots.sh [PROGRAM]     (default: a Release build made here)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/packages.sh
source scripts/xsession.sh
install_missing_packages

program=${1:+$(realpath "$1")}
if [ -z "$program" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
  cmake --build build/release --target snipcard >/dev/null
  program=$root/build/release/src/app/snipcard
fi

work=$(mktemp -d)
trap 'kill "${app:-}" 2>/dev/null || true; stop_virtual_display; rm -rf "$work"' EXIT
start_virtual_display
# A runtime folder of its own: the socket each run leaves when it is stopped goes with it.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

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
  wait_for_snipcard_window 20 || { echo "Snipcard's window did not show" >&2; exit 1; }
  wait_until_painted 10 "$(snipcard_window)" || { echo "Snipcard's window never settled" >&2; exit 1; }
  read -r x y w h < <(frame_geometry "$(snipcard_window)")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
  kill "$app"
  wait "$app" 2>/dev/null || true
}

mkdir -p docs
shoot big docs/big-display.png
shoot small docs/small-display.png
echo "Wrote docs/big-display.png and docs/small-display.png"
