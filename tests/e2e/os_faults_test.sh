#!/usr/bin/env bash
# The real program against real faults of the operating system, each in a folder of its own:
#   os_faults_test.sh PROGRAM full-disk|read-only|immutable|special-files
# Every fault is shown in the error box with its text, the program goes on running, no
# entry file changes, and once the fault is gone the next command works. A fault this
# machine cannot make (no mount, no chattr) is reported as skipped.
set -u
program=$(realpath "$1")
fault=$2
source "$(dirname "$0")/lib.sh"
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
mounted=()
undo_faults() {
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null; done
  [ -z "${immutable:-}" ] || chattr -i "$immutable" 2>/dev/null
  rm -rf ${work_disk:+"$work_disk"}
}
at_exit undo_faults
at_exit_remove "$work"

# book FOLDER: an entry text file of two entries in FOLDER.
book() { mkdir -p "$1" && entry_text one first two second >"$1/scard.txt"; }
start() {
  (cd "$1" && exec "$program") >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
}
running() { kill -0 "$app" 2>/dev/null; }
# error_box: waits for the program's box and prints its text.
error_box() { ui --pid "$app" --wait 10 text dialog "*"; }
# check_error NAME TEXT WHERE: the box shows TEXT on its first line and, on its second,
# which file failed and why: WHERE ("scard.txt in FOLDER"), a colon and the system's words.
check_error() {
  local box first detail
  box=$(error_box)
  first=${box%%$'\n'*}
  detail=$(printf '%s\n' "$box" | sed -n 2p)
  check "$1" "$first" "$2"
  if [[ $detail == "$3: "?* ]]; then
    echo "ok: $1 names the file: $detail"
  else
    fail "$1: expected a second line [$3: ...], got [$detail]"
  fi
}
# close_box: presses OK on the box that shows and waits until it is gone.
close_box() {
  click "$app" "push button" OK
  wait_for 10 sh -c "! '$e2e_dir/ui.py' --pid $app where dialog '*'"
}
# state FOLDER: every entry file of FOLDER, with its checksum and type.
state() { (cd "$1" && for f in scard.txt scards.dat; do stat -c '%n %F %s' "$f" 2>&1; md5sum "$f" 2>/dev/null; done); }
count_in() { sed -n 3p "$1/scard.txt" | tr -dc 0-9; }

case $fault in
full-disk)
  disk=$work/disk
  mkdir -p "$disk"
  mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null || skip "cannot mount a tmpfs here"
  mounted+=("$disk")
  book "$disk/data"
  start_virtual_display || exit 1
  start "$disk/data"
  main_window "$app" >/dev/null || { fail "no main window"; finish "$log"; }
  # Fill the disk to the last byte, then ask for a new entry.
  dd if=/dev/zero of="$disk/filler" bs=4k >/dev/null 2>&1
  before=$(state "$disk/data")
  click "$app" "push button" NEW
  check_error "error on a full disk" "Disk full." "scard.txt in $disk/data"
  close_box
  check "still running" "$(running && echo yes)" yes
  check "entry files unchanged" "$(state "$disk/data")" "$before"
  rm -f "$disk/filler"
  click "$app" "push button" NEW
  wait_for 10 sh -c "[ \"\$(sed -n 3p '$disk/data/scard.txt' | tr -dc 0-9)\" = 3 ]"
  check "NEW once there is room" "$(count_in "$disk/data")" 3
  ;;
read-only)
  book "$work/data"
  mkdir -p "$work/ro"
  mount --bind "$work/data" "$work/ro" 2>/dev/null || skip "cannot bind-mount here"
  mounted+=("$work/ro")
  mount -o remount,ro,bind "$work/ro" 2>/dev/null || skip "cannot make a bind mount read-only here"
  before=$(state "$work/data")
  start_virtual_display || exit 1
  start "$work/ro"
  # The slot file cannot be made: the start-up stops there, and no command writes.
  check_error "error at start on a read-only folder" "File access denied." "scards.dat in $work/ro"
  close_box
  main_window "$app" >/dev/null || fail "no main window after the failed start"
  click "$app" "push button" NEW
  check "a new entry is refused" "$(error_box | cut -c1-40)" "The entries could not be opened, so no c"
  close_box
  check "still running" "$(running && echo yes)" yes
  check "entry files unchanged" "$(state "$work/data")" "$before"
  ;;
immutable)
  # chattr needs a file system that keeps the flag: the temporary folder may be in memory.
  data=$(mktemp -d -p /var/tmp)
  work_disk=$data
  book "$data"
  immutable=$data/scard.txt
  chattr +i "$immutable" 2>/dev/null || { rm -rf "$data"; skip "chattr +i is not supported here"; }
  start_virtual_display || exit 1
  start "$data"
  main_window "$app" >/dev/null || { fail "no main window"; finish "$log"; }
  before=$(state "$data")
  click "$app" "push button" NEW
  check_error "error on an immutable scard.txt" "File access denied." "scard.txt in $data"
  close_box
  check "still running" "$(running && echo yes)" yes
  check "entry files unchanged" "$(state "$data")" "$before"
  chattr -i "$immutable"
  click "$app" "push button" NEW
  wait_for 10 sh -c "[ \"\$(sed -n 3p '$data/scard.txt' | tr -dc 0-9)\" = 3 ]"
  check "NEW once the file may change" "$(count_in "$data")" 3
  ;;
special-files)
  start_virtual_display || exit 1
  # A FIFO as scard.txt: never read (it would block) and never replaced.
  mkdir -p "$work/fifo"
  mkfifo "$work/fifo/scard.txt"
  start "$work/fifo"
  check_error "error for a FIFO as scard.txt" "File access denied." "scard.txt in $work/fifo"
  close_box
  check "still running" "$(running && echo yes)" yes
  check "the FIFO stays a FIFO" "$(stat -c %F "$work/fifo/scard.txt")" "fifo"
  kill "$app"; wait "$app" 2>/dev/null
  # A device node as scards.dat, and scard.prf a link to /dev/null.
  book "$work/device"
  if mknod "$work/device/scards.dat" c 1 3 2>/dev/null; then
    ln -s /dev/null "$work/device/scard.prf"
    start "$work/device"
    check_error "error for a device as scards.dat" "File access denied." "scards.dat in $work/device"
    close_box
    check "the device stays a device" "$(stat -c %F "$work/device/scards.dat")" "character special file"
    click "$app" "push button" X
    # No file is written through a link in the folder: the box names the link itself.
    check_error "error for scard.prf linked to a device" "File access denied." "scard.prf in $work/device"
    close_box
    wait_for 10 sh -c "! kill -0 $app" || fail "X did not close the program"
    check "/dev/null stays a device" "$(stat -c %F /dev/null)" "character special file"
  else
    echo "note: cannot make a device node here; the device case was left out"
  fi
  ;;
*)
  echo "unknown fault $fault" >&2
  exit 2
  ;;
esac
finish "$log"
