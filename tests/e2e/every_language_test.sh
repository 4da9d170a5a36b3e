#!/usr/bin/env bash
# Text in every language through the real program, from another program beside it (a GTK
# text field) and back: Polish, Czech, a narrow no-break space, an emoji, a tab and a line
# break, copied there and pasted into entries, are kept over a restart, picked and pasted
# back unchanged; the command line prints them in UTF-8 while Snipcard runs and while it does
# not; scard.txt holds their Windows-1252 form and scard.utf8.txt the text itself.
#   every_language_test.sh PROGRAM x11|wayland
# x11: Xvfb and openbox. wayland: weston's kiosk shell in the X session, Snipcard on Wayland
# alone and the other program on XWayland, so that the text crosses weston's clipboard both
# ways while the other program can read it without the keyboard focus.
# With SNIPCARD_E2E_SHOTS naming a folder, the window showing the Polish entry is kept there.
set -u
program=$(realpath "$1")
session=${2:-}
source "$(dirname "$0")/lib.sh"
case $session in
  x11 | wayland) ;;
  *) echo "usage: $0 PROGRAM x11|wayland" >&2 && exit 2 ;;
esac
if [ "$session" == wayland ]; then
  command -v weston >/dev/null || skip "weston is not installed (package weston)"
  command -v wl-paste >/dev/null || skip "wl-paste is not installed (package wl-clipboard)"
  command -v Xwayland >/dev/null || skip "Xwayland is not installed (package xwayland)"
  [ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null)" ] ||
    skip "Qt's Wayland platform is not installed (package qt6-wayland)"
fi
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
start_virtual_display || exit 1

if [ "$session" == wayland ]; then
  socket=snipcard-test-$$
  weston --backend=x11-backend.so --shell=kiosk-shell.so --socket="$socket" --use-pixman \
    --width=800 --height=500 --xwayland --log="$work/weston.log" >/dev/null 2>&1 &
  at_exit_kill "$!"
  if ! wait_for 20 test -S "$XDG_RUNTIME_DIR/$socket" ||
    ! wait_for 10 grep -q 'xserver listening on display' "$work/weston.log"; then
    skip "weston does not start on this machine: $(tail -n 3 "$work/weston.log" 2>/dev/null)"
  fi
  other_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
  # Clicks go to weston's window; the kiosk shell gives the client the whole output.
  window=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$work/weston.log")
  # Snipcard runs on Wayland alone.
  launch=(env -u DISPLAY WAYLAND_DISPLAY="$socket")
  # What a Wayland program would paste.
  session_clipboard() { WAYLAND_DISPLAY=$socket timeout 5 wl-paste -n 2>/dev/null; }
else
  other_display=$DISPLAY
  window=
  launch=(env)
  session_clipboard() { clipboard; }
fi
snipcard() { "${launch[@]}" "$program" "$@"; }
session_clipboard_is() { [ "$(session_clipboard)" == "$1" ]; }
count_is() { grep -q "^Number Phrases = $1 " "$data/scard.txt"; }
bytes() { od -An -tx1 -v | tr -s ' \n' ' '; }
# start: Snipcard in the data folder, its main window shown; its process id goes to app.
start() {
  (cd "$data" && exec "${launch[@]}" "$program") >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
  ui --pid "$app" --wait 30 where frame Rudazodor >/dev/null
}
stop() { kill -TERM "$app" && wait "$app" 2>/dev/null; }
screenshot() {
  [ -n "${SNIPCARD_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$SNIPCARD_E2E_SHOTS" && import -window root "$SNIPCARD_E2E_SHOTS/$1.png"
}

# The other program, told what to do line by line; tell leaves its answer in "answer".
coproc other {
  exec env DISPLAY="$other_display" GDK_BACKEND=x11 /usr/bin/python3 "$e2e_dir/gtk_field.py" \
    2>>"$log"
}
at_exit_kill "${other_PID:?}"
DISPLAY=$other_display wait_for 20 xdotool search --onlyvisible --pid "$other_PID" \
  --name '^Other program$' || { fail "the other program did not show"; finish "$log"; }
if [ "$session" == x11 ]; then
  # Out of the way of Snipcard's controls.
  xdotool windowmove --sync "$(xdotool search --onlyvisible --pid "$other_PID" \
    --name '^Other program$' | head -1)" 600 650
fi

polish='Dzień dobry — łączę pozdrowienia 👍'
# Czech, a tab and "12 000 €" parted by a narrow no-break space (U+202F), on two lines.
czech=$'Děkuji, Řehoř\nCelkem:\t12\xe2\x80\xaf000 €'
czech_title=$'Děkuji, Řehoř Celkem: 12\xe2\x80\xaf000 €'

data=$work/data
mkdir "$data"
# point_in: weston takes the pointer once it has entered its window, for each new window.
point_in() {
  [ "$session" == wayland ] || return 0
  xdotool mousemove 1000 700
  xdotool mousemove --window "$window" 400 250
}
start || { fail "no main window appeared"; finish "$log"; }
point_in

# 1. Copied in the other program, PASTE makes an entry of each text.
# paste COUNT: clicks PASTE until the book holds COUNT entries; a click that a busy compositor
# did not deliver (the book unchanged a while after it) is made once more.
paste() {
  click "$app" "push button" PASTE "$window"
  wait_for 3 count_is "$1" && return 0
  click "$app" "push button" PASTE "$window"
  wait_for 5 count_is "$1"
}
tell "copy $polish"
check "the other program copied the Polish text" "$answer" copied
wait_for 5 session_clipboard_is "$polish" || fail "the Polish text is not on the clipboard"
paste 2 || fail "PASTE made no entry of the Polish text"
tell "copy-lines ${czech//$'\n'/\\n}"
check "the other program copied the Czech text" "$answer" copied
wait_for 5 session_clipboard_is "$czech" || fail "the Czech text is not on the clipboard"
paste 3 || fail "PASTE made no entry of the Czech text"

# 2. scard.txt holds the Windows-1252 form, each character the code page lacks as its letter
#    without the mark, its plain space, or a question mark; scard.utf8.txt holds the text
#    itself.
check "the Polish entry in scard.txt, as Windows-1252" \
  "$(sed -n '/^title    =Dzien/,/^endbody/p' "$data/scard.txt" | bytes)" \
  "$(printf 'title    =Dzien dobry \x97 lacze pozdrowienia ?\r\nbody     =Dzien dobry \x97 lacze pozdrowienia ?\r\nendbody  =\r\n' | bytes)"
check "the Czech entry in scard.txt, as Windows-1252" \
  "$(sed -n '/^title    =Dekuji/,/^endbody/p' "$data/scard.txt" | bytes)" \
  "$(printf 'title    =Dekuji, Rehor Celkem: 12 000 \x80\r\nbody     =Dekuji, Rehor\r\nCelkem:\t12 000 \x80\r\nendbody  =\r\n' | bytes)"
sidecar=$data/scard.utf8.txt
check "scard.utf8.txt is written" "$([ -f "$sidecar" ] && echo yes)" yes
check "the Polish entry in scard.utf8.txt" \
  "$(grep -c -F $'\t'"$polish"$'\t'"$polish"$'\t' "$sidecar")" 1
check "the Czech entry in scard.utf8.txt" \
  "$(grep -c -F $'\t'"$czech_title"$'\tDěkuji, Řehoř\\r\\nCelkem:\\t12\xe2\x80\xaf000 €\t' \
    "$sidecar")" 1

# 3. Started again, Snipcard hands back each text as it was copied.
stop
start || { fail "no main window after the restart"; finish "$log"; }
point_in
pick "$app" "$polish" "$window"
wait_for 5 session_clipboard_is "$polish" || fail "the Polish entry is not on the clipboard"
wait_until_painted 5 root
screenshot "every-language-$session"
tell paste
check "the other program pastes the Polish entry" "$answer" "$polish"
pick "$app" "$czech_title" "$window"
wait_for 5 session_clipboard_is "$czech" || fail "the Czech entry is not on the clipboard"
tell paste
check "the other program pastes the Czech entry" "$answer" "${czech//$'\n'/\\n}"

# 4. The command line prints each body in UTF-8, line ends LF and nothing added, and lists
#    the titles in UTF-8.
command_line() {
  check "--print dzien $1" "$(cd "$data" && snipcard --print dzien | bytes)" \
    "$(printf '%s' "$polish" | bytes)"
  check "--print děkuji $1" "$(cd "$data" && snipcard --print děkuji | bytes)" \
    "$(printf '%s' "$czech" | bytes)"
  check "--list $1" "$(cd "$data" && snipcard --list | bytes)" \
    "$(printf '1\ta\n2\t%s\n3\t%s\n' "$polish" "$czech_title" | bytes)"
}
command_line "with Snipcard running"
stop
command_line "with no Snipcard running"

tell quit
finish "$log"
