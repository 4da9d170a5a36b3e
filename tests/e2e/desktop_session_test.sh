#!/usr/bin/env bash
# The real program in a real X session (Xvfb and openbox), checked as a person would see
# it: the files it leaves, the window's place, size and stacking, the clipboard as another
# program reads it, and the result of clicks on controls found by their accessible names.
#   desktop_session_test.sh PROGRAM
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"

desktop_entry=$e2e_dir/../../packaging/io.github.snipcard.Snipcard.desktop
work=$(mktemp -d)
log=$work/program.log
at_exit_remove "$work"
start_virtual_display || exit 1

# start FOLDER: starts the program in FOLDER; its process id goes to started.
start() {
  (cd "$1" && exec "$program") >>"$log" 2>&1 &
  started=$!
  at_exit_kill "$started"
}
ended() { ! kill -0 "$1" 2>/dev/null; }
hex() { printf '0x%x' "$1"; }
# above WINDOW OTHER: yes when WINDOW lies above OTHER in the window manager's stacking.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g' | tr ' ' '\n' |
    awk -v a="$(hex "$1")" -v b="$(hex "$2")" '$1 == a {ia = NR} $1 == b {ib = NR}
      END { print (ia && ib && ia > ib) ? "yes" : "no" }'
}
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p'; }
# The size of the first icon of WINDOW, as "256x256".
icon_size() { xprop -id "$1" -notype -len 16 -f _NET_WM_ICON 32c ' $0x$1' _NET_WM_ICON | cut -d' ' -f2; }
# The names in a folder, hidden ones too, sorted, each followed by a space.
names_in() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }
# Every file of a folder, hidden ones too, with size, modification time and checksum.
folder_state() { (cd "$1" && find . -type f -printf '%p %s %T@\n' | sort && find . -maxdepth 1 -type f -exec md5sum {} + | sort); }
# The number of clipboard offers seen so far, once every offer made before the call is in;
# "unknown" when the watch does not answer.
offers() {
  local marks
  marks=$(grep -c '^mark' "$watch_log")
  printf m | xclip -i -selection secondary >/dev/null 2>&1  # xclip stays to serve it
  if wait_for 5 sh -c "[ \$(grep -c '^mark' '$watch_log') -gt $marks ]"; then
    grep -c '^offer' "$watch_log"
  else
    echo unknown
  fi
}
# offers_since COUNT: how many offers came since offers printed COUNT.
offers_since() {
  local now
  now=$(offers)
  if [[ $1 =~ ^[0-9]+$ && $now =~ ^[0-9]+$ ]]; then echo $((now - $1)); else echo unknown; fi
}

# 1. A first run in an empty folder leaves what the user copied on the clipboard, and
#    PASTE makes an entry of it.
data=$work/data
mkdir "$data"
copied=$(printf 'From xclip\n\tsecond line')
printf "%s" "$copied" | xclip -i -selection clipboard >/dev/null 2>&1
start "$data"
app=$started
id=$(main_window "$app") || { fail "no main window appeared"; finish "$log"; }
check "clipboard after start-up" "$(clipboard)" "$copied"
check "files in the folder" "$(names_in "$data")" "scard.txt scards.dat "
read -r left top width height < <(frame_geometry "$id")
check "outer size" "$width x $height" "583 x 390"
check "window class is the desktop entry's StartupWMClass" \
  "$(xprop -id "$id" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')" \
  "$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")"
check "main window icon" "$(icon_size "$id")" 256x256
click "$app" "push button" PASTE
wait_for 5 grep -q 'From xclip' "$data/scard.txt"
# The title's line break and tab are one space each; the body keeps both.
check "pasted entry" "$(sed -n '7,9p' "$data/scard.txt" | tr -d '\r' | tr '\n' '|')" \
  "$(printf 'title    =From xclip  second line|body     =From xclip|\tsecond line|')"

# 2. A pick puts the body on the clipboard for other programs, offering it once.
watch_log=$work/clipboard.log
"$e2e_dir/clipboard_watch.py" >"$watch_log" 2>&1 &
watcher=$!
at_exit_kill "$watcher"
wait_for 5 grep -q watching "$watch_log" || fail "the clipboard watch did not start"
before=$(offers)
pick "$app" a
wait_for 5 clipboard_is b
check "clipboard after picking entry 1 with the mouse" "$(clipboard)" "b"
check "offers for one pick with the mouse" "$(offers_since "$before")" 1
before=$(offers)
click "$app" "combo box" "*"  # into its edit field
xdotool key Down
wait_for 5 clipboard_is "$copied"
check "clipboard after picking entry 2 with a key" "$(clipboard)" "$copied"
check "offers for one pick with a key" "$(offers_since "$before")" 1
# Typing into the list's field shows the titles that contain the text; a choice with the
# arrow keys and Enter is a pick.
before=$(offers)
click "$app" "combo box" "*"
xdotool key ctrl+a
xdotool type --delay 50 "A"
wait_for 5 ui --pid "$app" state "list item" a showing
check "the typed text's matches show" \
  "$(ui --pid "$app" state "list item" a showing && echo yes)" yes
xdotool key Down Return
wait_for 5 clipboard_is b
check "clipboard after a choice among the matches" "$(clipboard)" b
check "offers for one choice among the matches" "$(offers_since "$before")" 1

# 3. A second start in the same folder brings the first window back and ends, writing
#    nothing.
xdotool windowminimize --sync "$id"
snapshot=$(folder_state "$data")
start "$data"
second=$started
wait_for 10 ended "$second" || fail "the second start did not end"
wait "$second"
check "exit code of the second start" "$?" 0
wait_for 5 sh -c "xprop -id $id WM_STATE | grep -q 'state: Normal'"
check "first window restored" "$(xprop -id "$id" WM_STATE | sed -n 's/.*window state: //p')" Normal
wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $id ]"
check "first window active" "$(xdotool getactivewindow)" "$id"
check "files after the second start" "$(folder_state "$data")" "$snapshot"

# 4. A start in another folder runs beside the first.
mkdir "$work/other"
start "$work/other"
other=$started
other_id=$(main_window "$other")
check "a start in another folder shows its own window" \
  "$([ -n "$other_id" ] && [ "$other_id" != "$id" ] && ! ended "$app" && echo yes)" yes
kill "$other"
wait "$other" 2>/dev/null

# 5. The folder's lock held by a run that does not answer: the start says so and ends
#    without writing.
silent=$work/silent
mkdir "$silent"
# A holder that is one process, ended by its id: the lock goes with it.
(exec 9<"$silent" && flock 9 && exec sleep 60) >/dev/null 2>&1 &
holder=$!
at_exit_kill "$holder"
wait_for 5 sh -c "! flock -n '$silent' true"
began=$(date +%s%N)
start "$silent"
waiting=$started
box "$waiting" 20 >/dev/null || fail "no box for a run that does not answer"
check "the start waited ten seconds for an answer" \
  "$((($(date +%s%N) - began) / 1000000 >= 10000))" 1
check "text of the box" "$(ui --pid "$waiting" --wait 5 text dialog Snipcard)" \
  "Snipcard is already running in this folder, but it does not answer. This start ends without changing any of its files."
click "$waiting" "push button" OK
wait_for 10 ended "$waiting" || fail "the start did not end after the box"
wait "$waiting"
check "exit code after no answer" "$?" 1
check "files after no answer" "$(names_in "$silent")" ""
kill "$holder"

# 6. The small display: the strip without caption and border. "X" writes the preferences
#    and ends the program.
xdotool windowactivate --sync "$id" >/dev/null 2>&1
click "$app" "push button" "Small display"
wait_for 5 size_is "$id" "583 x 45"
read -r left top width height < <(frame_geometry "$id")
check "small strip size" "$width x $height" "583 x 45"
# The caption is gone; the platform names an untitled window after the program.
check "small strip caption" "$(xdotool getwindowname "$id")" "snipcard"
click "$app" "push button" X
wait_for 10 ended "$app" || fail "the program did not end on X"
check "preferences" "$(sed -n '3p' "$data/scard.prf" | tr -d '\r')" "Display   ; small"

# 7. Ended by a signal, the program leaves the preferences as they were; killed, it keeps
#    no later start out.
start "$data"
app=$started
main_window "$app" >/dev/null || fail "no window at the start after X"
before=$(md5sum "$data/scard.prf")
kill -TERM "$app"
wait "$app" 2>/dev/null
check "preferences after a signal" "$(md5sum "$data/scard.prf")" "$before"
printf 'XPOS      ; 100\r\nYPOS      ; 80\r\nDisplay   ; big\r\nAllOnTop  ; onbottom\r\n' \
  >"$data/scard.prf"
start "$data"
main_window "$started" >/dev/null || fail "no window at the start before the kill"
kill -KILL "$started"
wait "$started" 2>/dev/null
start "$data"
app=$started
check "a start after a killed run shows its window" "$([ -n "$(main_window "$app")" ] && echo yes)" yes
kill -TERM "$app"
wait "$app" 2>/dev/null

# 8. With "Always On Top" stored, the box of DEL on a single entry, the help viewer and the
#    About window open above the main window.
ontop=$work/ontop
mkdir "$ontop"
printf 'XPOS      ; 100\r\nYPOS      ; 80\r\nDisplay   ; big\r\nAllOnTop  ; ontop\r\n' \
  >"$ontop/scard.prf"
start "$ontop"
app=$started
id=$(main_window "$app") || { fail "no main window with Always On Top"; finish "$log"; }
wait_for 5 sh -c "xprop -id $id _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
check "stored Always On Top keeps the window above the others" \
  "$(xprop -id "$id" _NET_WM_STATE | grep -c _NET_WM_STATE_ABOVE)" 1
check "Always On Top check mark" \
  "$(ui --pid "$app" state "menu item" "Always On Top" checked && echo yes)" yes
click "$app" "push button" DEL
refusal=$(box "$app") || fail "no box for DEL on a single entry"
check "text of the refusal" "$(ui --pid "$app" --wait 5 text dialog Snipcard)" \
  "Cannot Delete Single Entry"
check "refusal transient for the main window" "$(transient_for "$refusal")" "$(hex "$id")"
check "refusal above the main window" "$(above "$refusal" "$id")" yes
check "refusal icon" "$(icon_size "$refusal")" 256x256
read -r left top width height < <(frame_geometry "$refusal")
# The box is centred as the program places it; its frame may shift it by a few pixels.
off_x=$((left + width / 2 - 512)) off_y=$((top + height / 2 - 384))
check "refusal centred on the screen" "$((${off_x#-} <= 16 && ${off_y#-} <= 16))" 1
click "$app" "push button" OK
wait_for 5 sh -c "! xdotool search --all --onlyvisible --pid $app --name '^Snipcard$'"

# The About window first: the help viewer covers the menu.
click "$app" "menu item" Help
click "$app" "menu item" About
wait_for 10 xdotool search --all --onlyvisible --pid "$app" --name '^About$'
about=$(xdotool search --all --onlyvisible --pid "$app" --name '^About$' | head -1)
check "About window above the main window" "$([ -n "$about" ] && above "$about" "$id")" yes
check "About window icon" "$([ -n "$about" ] && icon_size "$about")" 256x256
click "$app" "menu item" Help
click "$app" "menu item" Contents
wait_for 10 xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard Help'
viewer=$(xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard Help' | head -1)
check "help viewer above the main window" "$([ -n "$viewer" ] && above "$viewer" "$id")" yes
kill -TERM "$app"
wait "$app" 2>/dev/null

# 9. The keyboard alone: F10 and Alt open the menu bar, Alt and a letter choose an item, F1
#    asks for help and Esc closes it, Esc hides About, Enter presses a focused button, and a
#    save of text the files cannot hold says so.
keys=$work/keys
mkdir "$keys"
entry_text 'Postal address' street Signature regards >"$keys/scard.txt"
printf 'XPOS      ; 60\r\nYPOS      ; 40\r\nDisplay   ; big\r\nAllOnTop  ; onbottom\r\n' \
  >"$keys/scard.prf"
start "$keys"
app=$started
id=$(main_window "$app") || { fail "no main window for the keyboard"; finish "$log"; }
xdotool windowactivate --sync "$id" >/dev/null 2>&1
menu_shows() { ui --pid "$app" state "menu item" "$1" showing; }
xdotool key F10
wait_for 5 menu_shows Exit
check "F10 opens the first menu" "$(menu_shows Exit && echo yes)" yes
xdotool key Escape Escape
wait_for 5 sh -c "! '$e2e_dir/ui.py' --pid $app state 'menu item' Exit showing"
xdotool key alt Right Down
wait_for 5 menu_shows "Always On Top"
check "Alt, then the arrow keys, open the Options menu" \
  "$(menu_shows "Always On Top" && echo yes)" yes
xdotool key Escape Escape
wait_for 5 sh -c "! '$e2e_dir/ui.py' --pid $app state 'menu item' 'Always On Top' showing"
xdotool key alt+o a
wait_for 5 sh -c "xprop -id $id _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
check "Alt+O, A keeps the window on top" \
  "$(xprop -id "$id" _NET_WM_STATE | grep -c _NET_WM_STATE_ABOVE)" 1
xdotool windowactivate --sync "$id" >/dev/null 2>&1
xdotool key F1
wait_for 10 xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard Help'
check "F1 opens the help" \
  "$(xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard Help' | wc -l)" 1
xdotool key Escape
wait_for 5 sh -c "! xdotool search --all --onlyvisible --pid $app --name '^Snipcard Help'"
check "Esc closes the help" \
  "$(xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard Help' | wc -l)" 0
xdotool windowactivate --sync "$id" >/dev/null 2>&1
xdotool key alt+h a
wait_for 10 xdotool search --all --onlyvisible --pid "$app" --name '^About$'
check "Alt+H, A shows About" \
  "$(xdotool search --all --onlyvisible --pid "$app" --name '^About$' | wc -l)" 1
xdotool key Escape
wait_for 5 sh -c "! xdotool search --all --onlyvisible --pid $app --name '^About$'"
check "Esc hides About" "$(xdotool search --all --onlyvisible --pid "$app" --name '^About$' | wc -l)" 0
# Picked by typing, the entry's title field has the focus: Cyrillic pasted there from
# another program and Enter save it as it is, asking nothing; scard.txt holds what its code
# page can, and scard.utf8.txt the title itself.
click "$app" "combo box" "*"
xdotool key ctrl+a
xdotool type --delay 50 "sig"
wait_for 5 ui --pid "$app" state "list item" Signature showing
xdotool key Down Return
wait_for 5 clipboard_is regards
printf 'Привет' | xclip -i -selection clipboard >/dev/null 2>&1
wait_for 5 clipboard_is 'Привет'
xdotool key ctrl+a ctrl+v
xdotool key Return
wait_for 5 grep -q 'Привет' "$keys/scard.utf8.txt"
check "no box after saving Cyrillic" \
  "$(xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard$' | wc -l)" 0
check "the title in scard.txt" "$(sed -n 7p "$keys/scard.txt" | tr -d '\r')" "title    =??????"
check "the title beside it" "$(grep -c $'\tПривет\t' "$keys/scard.utf8.txt")" 1
# Enter in the title field moved the focus to the contents field; Tab leads round to the
# entry list, and once more to NEW.
xdotool key Tab Tab Return
wait_for 5 grep -q 'Number Phrases = 3' "$keys/scard.txt"
check "Enter on the focused NEW adds an entry" \
  "$(sed -n 3p "$keys/scard.txt" | tr -d '\r')" "Number Phrases = 3      "
kill -TERM "$app"
wait "$app" 2>/dev/null

finish "$log"
