#!/usr/bin/env bash
# Measures the real program as a user runs it: the built snipcard, started on a private X
# session (Xvfb and openbox) with a session bus of its own and a stand-in tray, at 50, 10,000
# and 100,000 full entries, each figure a ratio of two things measured in one run, the two
# alternating:
#  - start-up to the first frame painted, against a bare Qt window and against the bare
#    window holding the same titles; peak memory (VmHWM) at that frame against the bare
#    window's (/usr/bin/time);
#  - key to the next frame for SAV of a title, SAV of a body, DEL of the first entry, Undo
#    Delete and PASTE, against the disk floor: the same bytes of scard.txt written anew,
#    synced, renamed, the folder synced;
#  - one key typed into the entry list to its matches painted, against a case-folded scan
#    of the same titles and bodies;
#  - --print NAME against cat scard.txt, at 50 entries.
# Frames are seen as the X server's damage reports (bench/frame_probe.py). The machine's
# load is printed at the start and the end: timings vary, the ratios are what to read.
#   ./bench.sh [BUILD_DIR] [RUNS]     BUILD_DIR a Release build (build/rel unless told)
# bench/parts.sh measures the parts (the book, the slot file, start-up of the window alone).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/xsession.sh
SNIPCARD_PACKAGES+=(time bc python3-xlib)
install_missing_packages

build=${1:-build/rel}
runs=${2:-5}
if [ ! -x "$build/src/app/snipcard" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
  cmake --build "$build" --target snipcard startup_bench >/dev/null
fi
program=$(realpath "$build/src/app/snipcard")
bare=$(realpath "$build/bench/startup_bench")
probe() { /usr/bin/python3 "$PWD/bench/frame_probe.py" "$@"; }
sizes=${SNIPCARD_BENCH_SIZES:-50 10000 100000}

# Runs this script again inside a session bus of its own.
if [ -z "${SNIPCARD_BENCH_BUS:-}" ]; then
  SNIPCARD_BENCH_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# On the disk, as a user's data folder is: the floor's syncs mean nothing in memory.
mkdir -p build
work=$(mktemp -d -p "$PWD/build" bench.XXXXXX)
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/floor"
watcher=
clip=
cleanup() {
  kill ${watcher:+"$watcher"} ${clip:+"$clip"} 2>/dev/null || true
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT

# A book of N full entries (bodies of 1020 characters) in folder DIR; the bytes of its titles
# and bodies go to $work/bytes-N.
make_book() {
  mkdir -p "$2"
  python3 - "$1" "$2/scard.txt" >"$work/bytes-$1" <<'PY'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
body = (("x" * 60 + "\r\n") * 17)[:1020]
pieces = [body[k:k + 100] for k in range(0, len(body), 100)]
out = ["-- Project Environment Data --", "Revision = 1.2", "Number Phrases = %d      " % n]
for i in range(1, n + 1):
    out.append("title    =Entry %d" % i)
    out += ["body     =" + p for p in pieces]
    out.append("endbody  =")
open(path, "w", newline="").write("\r\n".join(out) + "\r\n")
print(sum(len("Entry %d" % i) for i in range(1, n + 1)) + n * len(body))
PY
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }
# row WHAT A B: one line of the report, the medians of files A and B and their ratio.
row() {
  local a b
  a=$(median <"$2"); b=$(median <"$3")
  printf '%-44s %9.2f ms / %9.2f ms = %5.2f\n' "$1" "$a" "$b" "$(ratio "$a" "$b")"
}

# tabs N: the focus into the entry list (Find), then N presses of Tab.
tabs() {
  local keys=(ctrl+f)
  for _ in $(seq "$1"); do keys+=(Tab); done
  probe keys snipcard "${keys[@]}"
}
# The disk floor for the book's scard.txt as the last command left it.
floor() { probe floor "$dir/scard.txt" "$work/floor"; }

# The clipboard holding a text to paste, owned by xclip: a pick or DEL offers another.
own_clipboard() {
  if [ -n "$clip" ]; then kill "$clip" 2>/dev/null || true; fi
  printf 'pasted text\nof two lines' | xclip -selection clipboard -loops 0 &
  clip=$!
  for _ in $(seq 50); do [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$(printf 'pasted text\nof two lines')" ] && break; sleep 0.05; done
}

start_virtual_display
/usr/bin/python3 tests/e2e/status_notifier_watcher.py serve >"$work/watcher.log" 2>&1 &
watcher=$!
for _ in $(seq 50); do grep -q watching "$work/watcher.log" && break; sleep 0.1; done

echo "== $program"
echo "== Load average (1, 5, 15 minutes): $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $sizes; do
  dir=$work/book-$n
  make_book "$n" "$dir"
  own=$(( $(cat "$work/bytes-$n") / 1024 ))
  echo
  # The largest book takes seconds a command before this work: one run.
  [ "$n" -ge 100000 ] && runs_n=1 || runs_n=$runs
  echo "== $n entries (the book's own bytes $own KiB), medians of $runs_n alternating runs"
  files="s b0 bn ms mb sav-title sav-body del undo paste search floor-sav-title floor-sav-body"
  files+=" floor-del floor-undo floor-paste scan"
  for f in $files; do : >"$work/$f"; done
  # Each run starts Snipcard as a user's next start does (entry 1 shown, no preferences),
  # gives it the commands, each beside its floor, and then starts the two bare windows.
  for r in $(seq "$runs_n"); do
    rm -f "$dir/scard.prf"
    read -r ms pid < <(probe start snipcard "$program" --folder "$dir")
    echo "$ms" >>"$work/s"
    awk '/^VmHWM/ {print $2}' "/proc/$pid/status" >>"$work/ms"
    # SAV of the title of entry 1: the focus into the title field, the text changed, Ctrl+S.
    tabs 9; probe keys snipcard ctrl+a T "$((r % 10))"
    probe key snipcard ctrl+s >>"$work/sav-title"; floor >>"$work/floor-sav-title"
    # SAV of its body alone.
    tabs 10; probe keys snipcard ctrl+End y
    probe key snipcard ctrl+s >>"$work/sav-body"; floor >>"$work/floor-sav-body"
    # DEL of the first entry (the button, pressed with the space bar), then Undo Delete.
    tabs 3; probe release snipcard space >>"$work/del"; floor >>"$work/floor-del"
    probe key snipcard ctrl+alt+z >>"$work/undo"; floor >>"$work/floor-undo"
    own_clipboard; tabs 4; probe release snipcard space >>"$work/paste"; floor >>"$work/floor-paste"
    # One key into the emptied search field: the titles holding a 7, every other body read.
    probe keys snipcard ctrl+f BackSpace
    probe popup snipcard 7 >>"$work/search"; probe keys snipcard Escape
    probe scan "$dir/scard.txt" 7 >>"$work/scan"
    kill "$pid"; while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    read -r ms _ < <(probe start startup_bench "$bare" bare 0)
    echo "$ms" >>"$work/b0"
    read -r ms _ < <(probe start startup_bench /usr/bin/time -f %M -o "$work/m" "$bare" bare "$n")
    echo "$ms" >>"$work/bn"
    for _ in $(seq 50); do [ -s "$work/m" ] && break; sleep 0.05; done
    cat "$work/m" >>"$work/mb"; rm -f "$work/m"
  done
  row "start-up to first frame / bare window" "$work/s" "$work/b0"
  row "start-up to first frame / bare with the titles" "$work/s" "$work/bn"
  s_kib=$(median <"$work/ms"); b_kib=$(median <"$work/mb")
  printf '%-44s %9d KiB / %6d KiB = %5.2f   (target bare + 1.3 x the book = %d KiB)\n' \
    "peak memory at the first frame / bare" "$s_kib" "$b_kib" "$(ratio "$s_kib" "$b_kib")" \
    "$(echo "$b_kib + 1.3 * $own" | bc -l | cut -d. -f1)"
  row "SAV of a title, key to next frame / floor" "$work/sav-title" "$work/floor-sav-title"
  row "SAV of a body / floor" "$work/sav-body" "$work/floor-sav-body"
  row "DEL of the first / floor" "$work/del" "$work/floor-del"
  row "Undo Delete / floor" "$work/undo" "$work/floor-undo"
  row "PASTE / floor" "$work/paste" "$work/floor-paste"
  row "one key to matches painted / folded scan" "$work/search" "$work/scan"
  if [ "$n" = 50 ]; then
    rm -f "$dir/scard.prf"
    read -r _ pid < <(probe start snipcard "$program" --folder "$dir")
    : >"$work/print"; : >"$work/cat"
    for _ in $(seq "$runs"); do
      began=$(date +%s%N); "$program" --folder "$dir" --print "Entry 25" >/dev/null
      echo "$(( ($(date +%s%N) - began) / 1000 )).0" | awk '{print $1 / 1000}' >>"$work/print"
      began=$(date +%s%N); cat "$dir/scard.txt" >/dev/null
      echo "$(( ($(date +%s%N) - began) / 1000 )).0" | awk '{print $1 / 1000}' >>"$work/cat"
    done
    row "--print NAME (Snipcard running) / cat" "$work/print" "$work/cat"
    kill "$pid"; while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  fi
done
echo
echo "== Load average (1, 5, 15 minutes): $(cut -d' ' -f1-3 /proc/loadavg)"
