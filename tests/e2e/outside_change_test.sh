#!/usr/bin/env bash
# The real program while another program changes its book, as a sync tool does: a scard.txt
# replaced by a rename shows in the window without a click and leaves the clipboard alone; a
# save over a file replaced meanwhile stores nothing, says so and keeps the typed title, which
# the next save stores into the new version; a sync tool's conflict copy is told at start.
#   outside_change_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
start_virtual_display || exit 1

# book TITLE:BODY...: an entry text file holding those entries.
book() {
  local entry pairs=()
  for entry; do pairs+=("${entry%%:*}" "${entry#*:}"); done
  entry_text "${pairs[@]}"
}
# replace TITLE:BODY...: puts a new scard.txt in place as a sync tool does, by a rename.
replace() {
  book "$@" >"$data/.incoming" && mv "$data/.incoming" "$data/scard.txt"
}
titles() { sed -n 's/^title    =//p' "$data/scard.txt" | tr -d '\r' | tr '\n' '|'; }
title_is() { [ "$(ui --pid "$app" value text Title)" == "$1" ]; }
conflict=scard.sync-conflict-20261216-120000-ABCDEFG.txt

data=$work/data
mkdir "$data"
book "Postal address:street" "Signature:regards" >"$data/scard.txt"
echo "another machine's book" >"$data/$conflict"
"$program" --folder "$data" >>"$log" 2>&1 &
app=$!
at_exit_kill "$app"

# 1. The conflict copy is told at start, by name.
box "$app" 20 >/dev/null || { fail "no box about the conflict copy"; finish "$log"; }
case $(ui --pid "$app" --wait 5 text dialog Snipcard) in
  *"$conflict"*"Snipcard reads only scard.txt"*) echo "ok: the start tells of the conflict copy" ;;
  *) fail "the box at start: $(ui --pid "$app" text dialog Snipcard)" ;;
esac
click "$app" "push button" OK
main_window "$app" >/dev/null || { fail "no window"; finish "$log"; }
wait_for 5 title_is "Postal address" || fail "entry 1 not shown at start"

# 2. Replaced by a rename while nothing is typed: the window shows the new book within a
#    second, and the clipboard keeps what the user had put there.
printf 'mine' | xclip -selection clipboard
wait_for 5 clipboard_is mine || fail "could not set the clipboard"
replace "Home address:lane" "Greeting:hello"
start=$(date +%s%N)
wait_for 3 title_is "Home address" || fail "the window did not show the new book"
took=$((($(date +%s%N) - start) / 1000000))
[ "$took" -le 1000 ] || fail "the new book took $took ms to show"
echo "ok: the new book showed after $took ms"
open_list "$app"
ui --pid "$app" --wait 5 where "list item" Greeting >/dev/null || fail "the list lacks the new entry"
xdotool key Escape
check "the clipboard after the replace" "$(clipboard)" mine
check "the conflict copy" "$(cat "$data/$conflict")" "another machine's book"

# 3. A title typed, then the file replaced again before the save: the save stores nothing,
#    says so and keeps the typed title; the next save stores it into the second version, as
#    an entry of its own, since the entry it was typed over is not in that version.
click "$app" "text" Title
xdotool key ctrl+a
xdotool type --delay 20 "Typed title"
wait_for 5 title_is "Typed title" || fail "the title was not typed"
replace "Third:x" "Fourth:y"
second=$(md5sum <"$data/scard.txt")
click "$app" "push button" SAV
box "$app" >/dev/null || fail "no box after the save"
case $(ui --pid "$app" --wait 5 text dialog Snipcard) in
  *"changed by another program"*"not carried out"*) echo "ok: the save says the file changed" ;;
  *) fail "the box after the save: $(ui --pid "$app" text dialog Snipcard)" ;;
esac
click "$app" "push button" OK
check "scard.txt after the refused save" "$(md5sum <"$data/scard.txt")" "$second"
check "the title field after the refused save" "$(ui --pid "$app" value text Title)" "Typed title"
click "$app" "push button" SAV
wait_for 5 grep -q "^title    =Typed title" "$data/scard.txt" || fail "the second save stored nothing"
check "titles after the second save" "$(titles)" "Third|Fourth|Typed title|"
check "no box after the second save" \
  "$(xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard$' || echo none)" none

finish "$log"
