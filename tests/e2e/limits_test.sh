#!/usr/bin/env bash
# The real program at the edges a user meets by accident: a clipboard owner that never
# answers, a logout's signal, private files, and a command line or display it cannot use.
#   limits_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || skip "python3-xlib is missing"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"

# 1. The command line and the display: told and ended, never aborted.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
  "$program" --folder "$work" 2>&1)
check "no display at all: exit code" "$?" 1
check "no display at all: the platforms are named" "$(grep -c 'display platforms here:.*xcb' <<<"$out")" 1
out=$("$program" --folder "$work" -platform nosuch 2>&1)
check "-platform nosuch: exit code" "$?" 1
check "-platform nosuch: told" "$(grep -c 'no display platform nosuch' <<<"$out")" 1
for option in --bogus -h; do
  out=$("$program" --folder "$work" "$option" 2>&1)
  check "$option: exit code" "$?" 2
  check "$option: the usage is shown" "$(grep -c '^Usage: snipcard' <<<"$out")" 1
done

start_virtual_display || exit 1
# start FOLDER: starts the program in FOLDER; its process id goes to app.
start() {
  (cd "$1" && exec "$program") >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
  wait_for 20 xdotool search --all --onlyvisible --pid "$app" --class snipcard ||
    fail "no main window appeared"
}
mode() { stat -c %a "$1"; }
entries() { grep -c '^title' "$1/scard.txt"; }

# 2. A private scard.txt keeps every file private, also once deleted from outside.
data=$work/private
mkdir "$data"
start "$data"
kill -TERM "$app"
wait "$app"
chmod 600 "$data/scard.txt"
rm -f "$data/scards.dat" "$data/scard.prf"
start "$data"
check "scards.dat made beside a private scard.txt" "$(mode "$data/scards.dat")" 600
rm "$data/scard.txt"
printf 'pasted' | xclip -i -selection clipboard >/dev/null 2>&1
click "$app" "push button" PASTE
wait_for 5 test -f "$data/scard.txt"
check "scard.txt made anew after it was deleted" "$(mode "$data/scard.txt")" 600
check "the notice that scard.txt was written again" "$(ui --pid "$app" --wait 10 text dialog '*')" \
  "scard.txt was missing, so Snipcard has written it again from the entries it shows."
click "$app" "push button" OK

# 3. A clipboard owner that never answers holds PASTE for about two seconds, then PASTE says
#    the clipboard holds no text and makes nothing.
"$e2e_dir/silent_owner.py" >"$work/owner.log" 2>&1 &
owner=$!
at_exit_kill "$owner"
wait_for 5 grep -q owned "$work/owner.log" || fail "the silent owner did not take the clipboard"
before=$(entries "$data")
started_at=$(date +%s%N)
click "$app" "push button" PASTE
text=$(ui --pid "$app" --wait 20 text dialog '*')
waited=$((($(date +%s%N) - started_at) / 1000000))
check "PASTE on a silent owner: told" "$text" "The clipboard holds no text, so no entry was made."
echo "PASTE on a silent owner took $waited ms"
check "PASTE on a silent owner: answered within 4 s" "$([ "$waited" -lt 4000 ] && echo yes || echo "no, $waited ms")" yes
check "PASTE on a silent owner: no entry" "$(entries "$data")" "$before"
xdotool key Return
kill "$owner" 2>/dev/null
wait "$owner" 2>/dev/null
owner=

# 4. SIGTERM (a logout) closes as X does: the preferences are written, private too, and the
#    text typed in a field is neither asked about nor saved.
xdotool type --delay 20 "typed and not saved"
kill -TERM "$app"
wait_for 10 sh -c "! kill -0 $app"
check "SIGTERM ends the run" "$(kill -0 "$app" 2>/dev/null && echo running || echo ended)" ended
wait "$app"
check "SIGTERM: exit code" "$?" 0
app=
check "SIGTERM: scard.prf written" "$([ -f "$data/scard.prf" ] && mode "$data/scard.prf")" 600
check "SIGTERM: typed text not saved" "$(grep -c 'typed and not saved' "$data/scard.txt")" 0

finish "$log"
