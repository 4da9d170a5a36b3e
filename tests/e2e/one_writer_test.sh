#!/usr/bin/env bash
# One writer per data folder, on the real program (offscreen, no display needed): whatever
# happens to the folder's files, whichever path leads to the folder and whatever the
# environment of each start, a second start hands over to the running one and ends; the
# channel between them cannot be flooded, and a folder that can be written but not locked
# gets no writer at all.
#   one_writer_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || skip "python3 is missing"

work=$(mktemp -d)
log=$work/program.log
mounted=()
undo_mounts() {
  for point in "${mounted[@]}"; do umount "$point" 2>/dev/null; done
}
at_exit undo_mounts
at_exit_remove "$work"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"

# start FOLDER [ENV...]: starts the program in FOLDER, with the environment changed by ENV
# (as env(1) takes it); its process id goes to started.
start() {
  local folder=$1
  shift
  (cd "$folder" && exec env "$@" "$program") >>"$log" 2>&1 &
  started=$!
  at_exit_kill "$started"
}
ended() { ! kill -0 "$1" 2>/dev/null; }
# first FOLDER [ENV...]: starts the program in FOLDER and waits until it has made its book.
first() {
  start "$@"
  first=$started
  wait_for 20 test -f "$1/scard.txt" || fail "no run in $1"
}
# hands_over NAME FOLDER [ENV...]: a second start in FOLDER ends at once with code 0, the
# running one's answer.
hands_over() {
  local name=$1 code
  shift
  start "$@"
  if wait_for 15 ended "$started"; then
    wait "$started"
    code=$?
  else
    code="still running: a second writer"
    kill "$started"
  fi
  check "$name: the second start handed over" "$code" 0
}
# socket FOLDER: the path of the channel's socket of FOLDER, once it is there.
socket() {
  local name device inode
  read -r device inode < <(stat -c '%d %i' "$1")
  name=$(printf 'snipcard-%x-%x' "$device" "$inode")
  for place in "/run/user/$(id -u)" "$(getent passwd "$(id -u)" | cut -d: -f6)/.cache/snipcard-channel"; do
    [ -S "$place/$name" ] && { echo "$place/$name"; return 0; }
  done
  return 1
}
stop_first() { kill "$first"; wait "$first" 2>/dev/null; }

# 1. An old lock file removed, replaced by a rename, a folder, a FIFO, a dangling link.
mkdir "$work/a"
: >"$work/a/.snipcard.lock"
first "$work/a"
rm "$work/a/.snipcard.lock"
hands_over "lock file removed" "$work/a"
: >"$work/new" && mv "$work/new" "$work/a/.snipcard.lock"
hands_over "lock file replaced by a rename" "$work/a"
stop_first
for kind in folder fifo link; do
  mkdir "$work/$kind"
  case $kind in
    folder) mkdir "$work/$kind/.snipcard.lock" ;;
    fifo) mkfifo "$work/$kind/.snipcard.lock" ;;
    link) ln -s "$work/target" "$work/$kind/.snipcard.lock" ;;
  esac
  first "$work/$kind"
  hands_over "lock file a $kind" "$work/$kind"
  check "nothing made at the old lock's link target" "$(test -e "$work/target" && echo made)" ""
  stop_first
done

# 2. Other paths to the folder, other environments for the second start.
mkdir "$work/b"
first "$work/b" XDG_RUNTIME_DIR="$work/runtime"
mv "$work/b" "$work/b2"
hands_over "the folder renamed" "$work/b2"
if mkdir "$work/bound" && mount --bind "$work/b2" "$work/bound" 2>/dev/null; then
  mounted+=("$work/bound")
  hands_over "through a bind mount" "$work/bound"
else
  echo "note: no bind mount on this machine, that case left out"
fi
hands_over "XDG_RUNTIME_DIR unset for the second" "$work/b2" -u XDG_RUNTIME_DIR
mkdir -m 700 "$work/read-only"
if mount --bind -o ro "$work/read-only" "$work/read-only" 2>/dev/null; then
  mounted+=("$work/read-only")
  hands_over "XDG_RUNTIME_DIR read-only for the second" "$work/b2" XDG_RUNTIME_DIR="$work/read-only"
fi
stop_first
if [ ${#mounted[@]} -gt 1 ]; then
  mkdir "$work/c"
  first "$work/c" XDG_RUNTIME_DIR="$work/read-only"
  hands_over "XDG_RUNTIME_DIR read-only for the first" "$work/c" -u XDG_RUNTIME_DIR
  stop_first
fi
mkdir "$work/c2"
first "$work/c2"
path=$(socket "$work/c2") || fail "no socket for c2"
rm -f "$path" && mkdir "$path"
wait_for 10 test -S "$path" && hands_over "a folder put at the socket's path" "$work/c2"

# 3. A run that is not serving yet (stopped here, as while it reads a large book).
kill -STOP "$first"
began=$SECONDS
start "$work/c2"
waiting=$started
sleep 3  # the stop lasts this long; nothing to wait for
kill -CONT "$first"
wait_for 15 ended "$waiting"
wait "$waiting"
check "a run that serves only three seconds later is waited for" "$?" 0
check "the second start waited for it" "$((SECONDS - began >= 3))" 1

# 4. Floods: a line without end, a thousand silent connections.
path=$(socket "$work/c2")
rss() { awk '/^VmRSS/ {print $2}' "/proc/$first/status"; }
before=$(rss)
sent=$(python3 - "$path" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
sent = 0
try:
    while sent < 50_000_000:
        sent += s.send(b"x" * 65536)
except OSError:
    pass
print(sent)
PY
)
check "a line without end is cut off early" "$((sent < 10000000))" 1
check "and does not grow the program" "$(($(rss) - before < 20000))" 1
python3 - "$path" >"$work/flood" <<'PY' &
import socket, sys, time, select
held = []
for _ in range(1000):
    s = socket.socket(socket.AF_UNIX)
    s.setblocking(False)
    try:
        s.connect(sys.argv[1])
        held.append(s)
    except OSError:
        s.close()
time.sleep(1)
readable = select.select(held, [], [], 0)[0]
print(len(held) - len(readable), flush=True)
time.sleep(30)
PY
flooder=$!
at_exit_kill "$flooder"
wait_for 10 test -s "$work/flood"
check "few of a thousand silent connections kept" "$(($(cat "$work/flood") <= 16))" 1
hands_over "a hand-over during a flood" "$work/c2"
kill "$flooder"
stop_first

# 5. Another user (root here acts as one): a lock file of mode 000 keeps no one out of its
#    own folder, and a folder that can be written but not locked gets no writer; a folder
#    the default umask made (0755) is closed to other users by the first run, with a word,
#    so that none of them can hold its lock. The other user, without a home, meets its own
#    runs in the abstract socket namespace.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 711 "$work"
  mkdir "$work/d" && : >"$work/d/.snipcard.lock" && chmod 000 "$work/d/.snipcard.lock"
  chown -R 65534:65534 "$work/d"
  other_start() {
    (cd "$1" && exec "${as_other[@]}" env -u XDG_RUNTIME_DIR HOME="$1" "$program") >>"$log" 2>&1 &
    started=$!
    at_exit_kill "$started"
  }
  other_start "$work/d"
  first=$started
  wait_for 20 test -f "$work/d/scard.txt" || fail "no run as the other user"
  other_start "$work/d"
  if wait_for 15 ended "$started"; then wait "$started"; code=$?; else code=running; fi
  check "a mode 000 lock file: the second start handed over" "$code" 0
  stop_first
  mkdir -m 300 "$work/e" && chown 65534:65534 "$work/e"
  other_start "$work/e"
  unlockable=$started
  sleep 3  # time enough to have started as a writer
  check "a folder that cannot be locked gets no writer" "$(ls -A "$work/e")" ""
  kill "$unlockable" 2>/dev/null
  # other_locks FOLDER: "held" when the other user could open FOLDER and take its lock, from
  # inside it, so that the folders above it (TMPDIR's own, say) do not count.
  other_locks() { (cd "$1" && "${as_other[@]}" flock -n . true 2>/dev/null && echo held); }
  mkdir -m 755 "$work/f"
  check "another user can hold the lock of a 0755 folder" \
    "$(other_locks "$work/f")" held
  first "$work/f"
  check "a 0755 data folder closed to other users" "$(stat -c %a "$work/f")" 711
  check "the user told so" \
    "$(grep -c "folder $(realpath "$work/f") was open to other users (mode 0755)" "$log")" 1
  stop_first
  check "another user cannot hold its lock once closed" \
    "$(other_locks "$work/f")" ""
  start "$work/f"
  first=$started
  wait_for 20 socket "$work/f" >/dev/null || fail "no run in $work/f again"
  hands_over "a folder closed to others" "$work/f"
  stop_first
else
  echo "note: not root, the other user's cases left out"
fi

finish "$log"
