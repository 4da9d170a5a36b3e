#!/usr/bin/env bash
# Builds Snipcard (Release) and starts it in the user's data folder, where its files live.
# Without a display it runs on a virtual X display, saves a screenshot of the window after
# start-up in the build folder (build/release/snipcard-screenshot.png), prints where, and
# stops it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/xsession.sh
install_missing_packages

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
cmake --build "$build" --target snipcard
program=$PWD/$build/src/app/snipcard
build_dir=$PWD/$build

# The folder's rule, the same as the installed launcher's (packaging/snipcard-launcher.in).
data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;  # only an absolute path counts
  *) data_home=$HOME/.local/share ;;
esac
data_dir=$data_home/snipcard
[ -d "$data_dir" ] || { mkdir -p -- "$data_home" && mkdir -m 700 -- "$data_dir"; }

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" --folder "$data_dir" "$@"
fi

# No display: a virtual one with a window manager, a screenshot, then stop. The screenshot
# goes to the build folder, not among the user's files.
shot=${SNIPCARD_SCREENSHOT:-$build_dir/snipcard-screenshot.png}
runtime=
trap 'kill "${app:-}" 2>/dev/null || true; stop_virtual_display; [ -z "$runtime" ] || rm -rf "$runtime"' EXIT
# A session without a display often has no runtime folder either; the program then gets
# one of its own in the build folder, which goes when the run ends.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -w "$XDG_RUNTIME_DIR" ]; then
  runtime=$(mktemp -d "$build_dir/runtime.XXXXXX")
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime
fi
start_virtual_display
"$program" --folder "$data_dir" "$@" &
app=$!
if ! wait_for_snipcard_window 20; then
  echo "Snipcard's window did not show; is Snipcard already running in $data_dir?" >&2
  exit 1
fi
wait_until_painted 10 "$(snipcard_window)" || echo "Snipcard's window never settled" >&2
import -window root "$shot"
echo "Snipcard started in $data_dir on a virtual display; screenshot: $shot"
