#!/usr/bin/env bash
# Builds Snipcard (Release) and starts it in the user's data folder, where its files live.
# Without a display it runs on a virtual X display, saves a screenshot of the window after
# start-up, prints where, and stops it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/xsession.sh
install_missing_packages

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
cmake --build "$build" --target snipcard
program=$PWD/$build/src/ui/snipcard

data_home=${XDG_DATA_HOME:-}
case $data_home in /*) ;; *) data_home=$HOME/.local/share ;; esac
data_dir=$data_home/snipcard
mkdir -p "$data_dir"
cd "$data_dir"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

# No display: a virtual one with a window manager, a screenshot, then stop.
shot=${SNIPCARD_SCREENSHOT:-$data_dir/snipcard-screenshot.png}
trap 'kill "${app:-}" 2>/dev/null || true; stop_virtual_display' EXIT
start_virtual_display
"$program" "$@" &
app=$!
if ! wait_for_snipcard_window 20; then
  echo "Snipcard's window did not show; is Snipcard already running in $data_dir?" >&2
  exit 1
fi
sleep 1
import -window root "$shot"
echo "Snipcard started in $data_dir on a virtual display; screenshot: $shot"
