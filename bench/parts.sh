#!/usr/bin/env bash
# Measures the parts of Snipcard on their own beside their floors, in one run, and prints
# ratios (bench.sh measures the whole program):
#  - start-up to the first painted frame with 50 and with 10,000 full entries, against a bare
#    Qt window with the same controls and menu (its list holding as many titles), 20
#    alternating runs each, under Xvfb and offscreen; peak memory of both;
#  - every command and a pick at 50, 1,000 and 10,000 entries against the floor for the same
#    bytes (book_bench), and the entry list of 10,000 titles dropped down;
#  - the system calls and file opens of each command (strace -c).
# Timings vary from machine to machine and run to run; only the ratios mean something.
#   bench/parts.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/xsession.sh
SNIPCARD_PACKAGES+=(strace time bc python3)
install_missing_packages

runs=${1:-20}
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPCARD_TESTS=OFF >/dev/null
cmake --build "$build" --target startup_bench book_bench command_driver >/dev/null
bench=$PWD/$build/bench
work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT

# A book of N full entries in folder DIR; the bytes of its titles and bodies go to
# $work/bytes-N.
make_book() {
  mkdir -p "$2"
  python3 - "$1" "$2/scard.txt" >"$work/bytes-$1" <<'PY'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
body = ("x" * 60 + "\r\n") * 17
body = body[:1020]
out = ["-- Project Environment Data --", "Revision = 1.2", "Number Phrases = %d      " % n]
for i in range(1, n + 1):
    out.append("title    =Entry %d" % i)
    pieces = [body[k:k + 100] for k in range(0, len(body), 100)]
    if len(body) % 100 == 0: pieces.append("")
    out += ["body     =" + p for p in pieces]
    out.append("endbody  =")
open(path, "w", newline="").write("\r\n".join(out) + "\r\n")
print(sum(len("Entry %d" % i) for i in range(1, n + 1)) + n * len(body))
PY
}

# One run of a start-up: prints seconds and peak memory in KiB.
one_start() {  # DIR ARGS...
  local dir=$1; shift
  (cd "$dir" && /usr/bin/time -f '%e %M' "$bench/startup_bench" "$@" 2>&1 >/dev/null | tail -1)
}

# Median of the numbers on standard input.
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# The slot file that a book of N entries with other bodies leaves, as $work/other-N.dat.
other_slots() {
  local dir=$work/other-$1
  make_book "$1" "$dir"
  sed -i 's/x/y/g' "$dir/scard.txt"
  one_start "$dir" snipcard >/dev/null
  cp "$dir/scards.dat" "$work/other-$1.dat"
}

startup() {  # PLATFORM N [rebuild|other]
  local dir=$work/book-$2 s ms bs bms
  make_book "$2" "$dir"
  one_start "$dir" snipcard >/dev/null
  [ "${3:-}" = other ] && other_slots "$2"
  : >"$work/s" && : >"$work/b"
  for _ in $(seq "$runs"); do
    # As a user's next start: the slot file the last run left, no preferences; with
    # "rebuild", as the first start after scard.txt came from elsewhere; with "other", the
    # same with the slot file of another book of as many entries left in the folder.
    rm -f "$dir/scard.prf"
    [ "${3:-}" = rebuild ] && rm -f "$dir/scards.dat"
    [ "${3:-}" = other ] && cp "$work/other-$2.dat" "$dir/scards.dat"
    start=$(date +%s%N); one_start "$dir" snipcard >"$work/m"; end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(awk '{print $2}' "$work/m")" >>"$work/s"
    start=$(date +%s%N); one_start "$dir" bare "$2" >"$work/m"; end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(awk '{print $2}' "$work/m")" >>"$work/b"
  done
  s=$(awk '{print $1}' "$work/s" | median); bs=$(awk '{print $1}' "$work/b" | median)
  ms=$(awk '{print $2}' "$work/s" | median); bms=$(awk '{print $2}' "$work/b" | median)
  # The memory target: 1.2 times the bare window, plus the book's own bytes.
  local own=$(( $(cat "$work/bytes-$2") / 1024 ))
  printf '%-9s %6s entries%-12s start %7.1f ms / bare %7.1f ms = %.2fx   peak %6d KiB / %6d KiB = %.2fx (1.2 x bare + the book'"'"'s %d KiB = %.0f KiB)\n' \
    "$1" "$2" "${3:+ ${3/rebuild/rebuilt}}" "$(echo "$s / 1000" | bc -l)" "$(echo "$bs / 1000" | bc -l)" "$(echo "$s / $bs" | bc -l)" \
    "$ms" "$bms" "$(echo "$ms / $bms" | bc -l)" "$own" "$(echo "1.2 * $bms + $own" | bc -l)"
}

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Other work on the machine moves every figure: its load is printed at the start and the end.
echo "== Load average (1, 5, 15 minutes): $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== Start-up to the first painted frame, median of $runs alternating runs"
export QT_QPA_PLATFORM=offscreen
startup offscreen 50
startup offscreen 10000
startup offscreen 10000 rebuild
startup offscreen 10000 other
unset QT_QPA_PLATFORM
start_virtual_display
startup xvfb 50
startup xvfb 10000

echo
echo "== Dropping down the entry list of 10,000 titles (xvfb), median of 5"
for _ in 1 2 3 4 5; do "$bench/startup_bench" dropdown 10000; done | median | sed 's/$/ ms/'

echo
echo "== Commands against the floor for the same bytes, each run beside its floor (Time is the"
echo "   command's mean; floor_ms and ratio are medians)"
(cd "$work" && "$bench/book_bench" 2>/dev/null | grep -E '^BM_|^Benchmark|^---')

echo
echo "== System calls and file opens of one command (strace -c; 49 entries, the opening of the book subtracted)"
make_book 49 "$work/strace"  # NEW is refused at 50
calls() {  # COMMAND: "calls opens" of a run that opens the book and then runs COMMAND
  rm -f "$work/strace/scards.dat"
  (cd "$work/strace" && strace -f -c -o "$work/trace" "$bench/command_driver" "$1" >/dev/null)
  awk '$NF == "total" {t=$(NF-2)} $NF == "openat" {o=$4} END {print t, o + 0}' "$work/trace"
}
read -r base_calls base_opens < <(calls none)
for command in NEW SAV DEL PASTE PICK; do
  read -r c o < <(calls "$command")
  printf '%-6s %4d system calls, %d file opens\n' "$command" $((c - base_calls)) $((o - base_opens))
done

echo
echo "== Load average (1, 5, 15 minutes): $(cut -d' ' -f1-3 /proc/loadavg)"
