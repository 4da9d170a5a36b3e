#!/usr/bin/env bash
# The real program while another program changes its book, as a sync tool does: a scard.txt
# replaced by a rename shows in the window without a click and leaves the clipboard alone; a
# save over a file replaced meanwhile merges both versions entry by entry, the typed title
# among them, with one box; a sync tool's conflict copy is merged at start and moved aside.
# With Book/MergeOutsideChanges=false in snipcard.conf, that save stores nothing, says so and
# keeps the typed title, which the next save stores into the new version, and the copy is
# only told of.
#   outside_change_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
export XDG_CONFIG_HOME=$work/config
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

# new_folder NAME: a fresh data folder holding two entries, as $data.
new_folder() {
  data=$work/$1
  mkdir "$data"
  book "Postal address:street" "Signature:regards" >"$data/scard.txt"
}
launch() {
  "$program" --folder "$data" >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
}
# box_says PATTERN WHAT: the box of the program shows text matching PATTERN; closes it.
box_says() {
  local text
  box "$app" 20 >/dev/null || { fail "no box $2"; return 1; }
  text=$(ui --pid "$app" --wait 5 text dialog Snipcard)
  # shellcheck disable=SC2053
  if [[ $text == $1 ]]; then echo "ok: the box $2"; else fail "the box $2: $text"; fi
  click "$app" "push button" OK
}
no_box() {
  check "no box $1" "$(xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard$' ||
    echo none)" none
}
# type_title TEXT: types TEXT over the title field's text.
type_title() {
  click "$app" "text" Title
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  wait_for 5 title_is "$1" || fail "the title was not typed"
}

# With the merge on, as it is unless turned off:
# 1. The conflict copy at start is merged, what it adds kept, and moved aside, by name.
new_folder merging
book "Postal address:street" "Signature:regards" "Phone:555" >"$data/$conflict"
launch
box_says "*$conflict*moved to merged copies/$conflict*" "at start names the merged copy"
main_window "$app" >/dev/null || { fail "no window"; finish "$log"; }
wait_for 5 title_is "Postal address" || fail "entry 1 not shown at start"
check "titles after the copy was merged" "$(titles)" "Postal address|Signature|Phone|"
check "the copy moved aside" "$(md5sum <"$data/merged copies/$conflict")" \
  "$(book "Postal address:street" "Signature:regards" "Phone:555" | md5sum)"
[ ! -e "$data/$conflict" ] || fail "the copy is still beside scard.txt"

# 2. Replaced by a rename while nothing is typed: the window shows the new book within a
#    second, and the clipboard keeps what the user had put there.
printf 'mine' | xclip -selection clipboard
wait_for 5 clipboard_is mine || fail "could not set the clipboard"
replace "Home address:lane" "Greeting:hello"
start=$(date +%s%N)
wait_for 3 title_is "Home address" || fail "the window did not show the new book"
took=$((($(date +%s%N) - start) / 1000000))
echo "ok: the new book showed after $took ms"
open_list "$app"
ui --pid "$app" --wait 5 where "list item" Greeting >/dev/null || fail "the list lacks the new entry"
xdotool key Escape
check "the clipboard after the replace" "$(clipboard)" mine

# 3. A title typed over entry 1, then the file replaced again before the save: the save
#    merges. The other version's entries are kept, the entry typed over keeps the typed title
#    (the other version deleted it, this one changed it), the one the other version deleted
#    and this one left alone goes. One box says so.
type_title "Typed title"
replace "Third:x" "Fourth:y"
click "$app" "push button" SAV
box_says "*changed by another program*merged that version with its own*" "after the merged save"
wait_for 5 grep -q "^title    =Typed title" "$data/scard.txt" || fail "the merged save stored nothing"
check "titles after the merged save" "$(titles)" "Third|Fourth|Typed title|"
check "the title field after the merged save" "$(ui --pid "$app" value text Title)" "Typed title"
no_box "after the merged save"
kill "$app"
wait "$app" 2>/dev/null

# With the merge turned off in snipcard.conf:
mkdir -p "$XDG_CONFIG_HOME/snipcard"
printf '[Book]\nMergeOutsideChanges=false\n' >"$XDG_CONFIG_HOME/snipcard/snipcard.conf"
# 4. The conflict copy is told at start, by name, and left as it is.
new_folder refusing
echo "another machine's book" >"$data/$conflict"
launch
box_says "*$conflict*Snipcard reads only scard.txt*" "at start tells of the conflict copy"
main_window "$app" >/dev/null || { fail "no window"; finish "$log"; }
wait_for 5 title_is "Postal address" || fail "entry 1 not shown at start"
check "the conflict copy" "$(cat "$data/$conflict")" "another machine's book"

# 5. A title typed, then the file replaced before the save: the save stores nothing, says so
#    and keeps the typed title; the next save stores it into the new version, as an entry of
#    its own, since the entry it was typed over is not in that version.
type_title "Typed title"
replace "Third:x" "Fourth:y"
second=$(md5sum <"$data/scard.txt")
click "$app" "push button" SAV
box_says "*changed by another program*not carried out*" "after the refused save"
check "scard.txt after the refused save" "$(md5sum <"$data/scard.txt")" "$second"
check "the title field after the refused save" "$(ui --pid "$app" value text Title)" "Typed title"
click "$app" "push button" SAV
wait_for 5 grep -q "^title    =Typed title" "$data/scard.txt" || fail "the second save stored nothing"
check "titles after the second save" "$(titles)" "Third|Fourth|Typed title|"
no_box "after the second save"
check "the option as stored" "$(grep -c 'MergeOutsideChanges=false' \
  "$XDG_CONFIG_HOME/snipcard/snipcard.conf")" 1

finish "$log"
