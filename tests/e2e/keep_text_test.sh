#!/usr/bin/env bash
# The real program keeps the user's text, seen from another program beside it (a GTK text
# field): accented letters pasted in come back out of the clipboard as they went in, a pick
# in the small display renames nothing, unsaved text is asked about before it could be lost,
# and Undo Delete gives both entry files back byte for byte.
#   keep_text_test.sh PROGRAM
# With SNIPCARD_E2E_SHOTS naming a folder, the question box and the open File menu are
# kept there as screenshots.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
start_virtual_display || exit 1

no_box() { ! xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard$'; }
count_is() { grep -q "^Number Phrases = $1 " "$data/scard.txt"; }
bytes() { od -An -tx1 -v | tr -s ' \n' ' '; }
files() { (cd "$data" && md5sum scard.txt scards.dat); }
# screenshot NAME: keeps the screen as NAME.png where SNIPCARD_E2E_SHOTS asks for it.
screenshot() {
  [ -n "${SNIPCARD_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$SNIPCARD_E2E_SHOTS" && import -window root "$SNIPCARD_E2E_SHOTS/$1.png"
}

# The other program, told what to do line by line; tell leaves its answer in "answer".
coproc other { exec /usr/bin/python3 "$e2e_dir/gtk_field.py" 2>>"$log"; }
at_exit_kill "${other_PID:?}"

data=$work/data
mkdir "$data"
# The third entry's body, written elsewhere, is longer than the book keeps: its slot records
# the length as written, which a slot moved by a delete no longer does.
long=$(printf 'Kind regards from the whole team. %.0s' $(seq 33))
# Every line of the long body is written as a body line of its own.
closing=$(printf '%s\n' "$long" | fold -w 100 | sed '1!s/^/body     =/' | sed -z 's/\n$//; s/\n/\r\n/g')
entry_text 'Postal address' street Signature regards Closing "$closing" >"$data/scard.txt"
(cd "$data" && exec "$program") >>"$log" 2>&1 &
app=$!
at_exit_kill "$app"
# The long body is more than the book keeps: the start says so once and keeps the file.
box "$app" 20 >/dev/null || { fail "no box about the long body"; finish "$log"; }
case $(ui --pid "$app" --wait 5 text dialog Snipcard) in
  *"1 body over 1020 characters"*) echo "ok: the start tells of the long body" ;;
  *) fail "the box at start does not tell of the long body" ;;
esac
click "$app" "push button" OK
wait_for 10 no_box || fail "the box at start did not close"
check "the file as it was kept beside it" \
  "$(find "$data" -name 'scard.txt.bak-*' | wc -l)" 1
id=$(main_window "$app") || { fail "no main window appeared"; finish "$log"; }
# The other program's window out of the way of Snipcard's controls.
wait_for 20 xdotool search --onlyvisible --pid "$other_PID" --name '^Other program$' ||
  { fail "the other program did not show"; finish "$log"; }
other_id=$(xdotool search --onlyvisible --pid "$other_PID" --name '^Other program$' | head -1)
xdotool windowmove --sync "$other_id" 600 650

# 1. Text copied in the other program with letters of Western European languages: PASTE
#    stores them as the files' code page has them, and a pick hands them back unchanged.
greeting='Grüße aus Zürich – 5 €'
tell "copy $greeting"
check "the other program copied" "$answer" copied
wait_for 5 clipboard_is "$greeting"
click "$app" "push button" PASTE
wait_for 5 count_is 4
check "pasted entry in scard.txt, as Windows-1252" \
  "$(sed -n '/^title    =Gr/,/^endbody/p' "$data/scard.txt" | bytes)" \
  "$(printf 'title    =Gr\xfc\xdfe aus Z\xfcrich \x96 5 \x80\r\nbody     =Gr\xfc\xdfe aus Z\xfcrich \x96 5 \x80\r\nendbody  =\r\n' | bytes)"
pick "$app" Signature
wait_for 5 clipboard_is regards
pick "$app" "$greeting"
wait_for 5 clipboard_is "$greeting"
tell paste
check "the other program pastes the picked entry" "$answer" "$greeting"

# 2. The small display: a title picked from the matches, then more letters and Enter in the
#    list's field, leaves the entry's title as it was.
click "$app" "push button" "Small display"
wait_for 5 size_is "$id" "583 x 45" || fail "no small strip"
click "$app" "combo box" "*"  # into its edit field
xdotool key ctrl+a
xdotool type --delay 50 "sig"
wait_for 5 ui --pid "$app" state "list item" Signature showing
xdotool key Down Return
wait_for 5 clipboard_is regards
check "clipboard after a pick in the strip" "$(clipboard)" regards
xdotool type --delay 50 "nal"
# No entry holds what was typed: the open list says so, Enter does nothing, and Esc closes
# the list and gives the title back.
xdotool key Return Escape
# Events are handled in order: once the big display shows, the Enter has been handled.
click "$app" "push button" "Big display"
wait_for 5 size_is "$id" "583 x 390" || fail "no big display after the strip"
check "no box after Enter in the strip" "$(no_box && echo none)" none
check "titles after Enter in the strip" \
  "$(sed -n 's/^title    =//p' "$data/scard.txt" | iconv -f WINDOWS-1252 | tr -d '\r' | tr '\n' '|')" \
  "Postal address|Signature|Closing|$greeting|"

# 3. Typed, unsaved contents and NEW: the question comes first, and Cancel keeps the typed
#    text and adds nothing.
click "$app" "text" Contents
xdotool key ctrl+End
xdotool type --delay 50 " and thanks"
count_before=$(sed -n 3p "$data/scard.txt")
click "$app" "push button" NEW
box "$app" >/dev/null || fail "no question after NEW with unsaved text"
check "the question" "$(ui --pid "$app" --wait 5 text dialog Snipcard)" \
  "Save the changes to entry 2?"
for button in Save Discard Cancel; do
  check "the question offers $button" \
    "$(ui --pid "$app" state "push button" "$button" showing && echo yes)" yes
done
wait_until_painted 5 root
screenshot question
click "$app" "push button" Cancel
wait_for 5 no_box
check "contents after Cancel" "$(ui --pid "$app" --wait 5 value text Contents)" \
  "regards and thanks"
check "entry count after Cancel" "$(sed -n 3p "$data/scard.txt")" "$count_before"
# Leaving the edited entry asks again; Discard lets the pick go ahead.
pick "$app" "Postal address"
box "$app" >/dev/null || fail "no question on a pick with unsaved text"
click "$app" "push button" Discard
wait_for 5 clipboard_is street
check "clipboard after Discard" "$(clipboard)" street

# 4. DEL on a middle entry, then Undo Delete, from the File menu and by its key: both entry
#    files are as they were before the DEL.
pick "$app" Signature
wait_for 5 clipboard_is regards
before=$(files)
click "$app" "push button" DEL
wait_for 5 count_is 3 || fail "DEL deleted nothing"
xdotool key alt+f
wait_for 5 ui --pid "$app" state "menu item" "Undo Delete" showing
wait_until_painted 5 root
screenshot file-menu
xdotool key u
wait_for 5 count_is 4
check "entry files after DEL and File, Undo Delete" "$(files)" "$before"
pick "$app" Signature
wait_for 5 clipboard_is regards
click "$app" "push button" DEL
wait_for 5 count_is 3 || fail "the second DEL deleted nothing"
xdotool key ctrl+alt+z
wait_for 5 count_is 4
check "entry files after DEL and Ctrl+Alt+Z" "$(files)" "$before"

tell quit
finish "$log"
