#!/usr/bin/env bash
# The installed program with a tray on a session bus of its own (a stand-in watcher and
# host, status_notifier_watcher.py), in a real X session: the item registers, also with a
# watcher that comes later and with a host that registers after its watcher, and without a
# watcher there is none; its menu as a host reads it (com.canonical.dbusmenu) follows the
# book; a title chosen there puts the body on the clipboard as another program reads it;
# Keep in Tray When Closed, Show and Quit; Start at Login and a start from its entry.
#   tray_test.sh PROGRAM BUILD_DIR
# With SNIPCARD_E2E_SHOTS naming a folder, the tray's menu as a host shows it is saved there
# as tray-menu.png.
set -u
source "$(dirname "$0")/lib.sh"
own_session "$@"
build=$(realpath "$2")

work=$(mktemp -d)
log=$work/program.log
watch_log=$work/watcher.log
at_exit_remove "$work"
command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is missing (package desktop-file-utils)"
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || skip "python3-gi is missing"
start_virtual_display || exit 1

# The program as installed, started through its launcher, its files and settings in the
# test's own folders.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || { fail "cmake --install failed"; finish; }
launcher=$work/prefix/bin/snipcard
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/share
data=$XDG_DATA_HOME/snipcard
mkdir -p "$XDG_DATA_HOME" && mkdir -m 700 "$data"  # as the launcher makes it
entry_text Greeting $'Hello,\r\nworld' 'Q & A' answer >"$data/scard.txt"
entry=$XDG_CONFIG_HOME/autostart/io.github.snipcard.Snipcard.desktop

watcher_program=$e2e_dir/status_notifier_watcher.py
tray() { "$watcher_program" "$@"; }
# The menu's labels as a host shows them, joined by "|".
labels() { tray labels 2>/dev/null | tr '\n' '|'; }
labels_are() { [ "$(labels)" == "$1" ]; }
registrations() { grep -c '^registered' "$watch_log"; }
# The bus names under which process $1 offers an item, one a line.
items_of() { tray items-of "$1" || echo "the bus's names could not be read"; }
# start_watcher [ARGS...]: the stand-in, serving with ARGS.
start_watcher() {
  "$watcher_program" serve "$@" >>"$watch_log" 2>&1 &
  watcher=$!
  at_exit_kill "$watcher"
  wait_for 5 grep -q watching "$watch_log" || fail "the stand-in watcher did not start"
}
start_app() {
  "$launcher" >>"$log" 2>&1 &
  app=$!
  at_exit_kill "$app"
}
ended() { ! kill -0 "$1" 2>/dev/null; }
visible() { [ -n "$(xdotool search --onlyvisible --pid "$app" --class snipcard 2>/dev/null)" ]; }
hidden() { ! visible && ! ended "$app"; }
prefs_written() { [ -s "$data/scard.prf" ]; }

# 1. No tray at the start: the window as ever, no item, nothing said. A watcher that comes
#    two seconds later gets the item.
: >"$watch_log"
began=$(date +%s%N)
start_app
id=$(main_window "$app") || { fail "no main window appeared"; finish "$log"; }
left=$((2000 - ($(date +%s%N) - began) / 1000000))
[ "$left" -gt 0 ] && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"
check "without a tray the program offers no item on the bus" "$(items_of "$app")" ""
check "without a tray nothing is said on the standard error" "$(cat "$log")" ""
start_watcher
wait_for 10 grep -q '^registered' "$watch_log"
check "a watcher two seconds later gets the item" "$(registrations)" 1
check "the item is the program's" "$(items_of "$app" | grep -q . && echo yes)" yes
wait_for 5 labels_are "Greeting|Q & A|-|Hide Snipcard|Quit|"
check "the menu: titles, then Hide and Quit" "$(labels)" "Greeting|Q & A|-|Hide Snipcard|Quit|"

# 2. A title from the menu: its body on the clipboard for other programs; the window stays
#    where it is, showing what it showed.
read -r before < <(frame_geometry "$id")
tray click "Q & A"
wait_for 5 clipboard_is answer
check "clipboard after Q & A from the tray" "$(clipboard)" answer
tray click Greeting
wait_for 5 clipboard_is "$(printf 'Hello,\nworld')"
check "clipboard after Greeting from the tray" "$(clipboard)" "$(printf 'Hello,\nworld')"
check "the window did not move" "$(frame_geometry "$id")" "$before"
check "the window shows the entry it showed" "$(ui --pid "$app" --wait 5 value text Title)" Greeting

# 3. The menu follows NEW, SAV and DEL at once.
click "$app" "push button" NEW
wait_for 5 labels_are "Greeting|Q & A|(entry 3)|-|Hide Snipcard|Quit|"
check "after NEW" "$(labels)" "Greeting|Q & A|(entry 3)|-|Hide Snipcard|Quit|"
click "$app" text Title
xdotool key ctrl+a
xdotool type --delay 20 "Soup_of the day"
click "$app" "push button" SAV
wait_for 5 labels_are "Greeting|Q & A|Soup_of the day|-|Hide Snipcard|Quit|"
check "after SAV" "$(labels)" "Greeting|Q & A|Soup_of the day|-|Hide Snipcard|Quit|"
if [ -n "${SNIPCARD_E2E_SHOTS:-}" ]; then
  mkdir -p "$SNIPCARD_E2E_SHOTS"
  "$watcher_program" show-menu >/dev/null 2>&1 &
  shown_menu=$!
  at_exit_kill "$shown_menu"
  if wait_for 10 xdotool search --onlyvisible --name '^Tray menu$'; then
    # The host's menu pops up a moment after its panel shows.
    wait_until_painted 5 root
    import -window root "$SNIPCARD_E2E_SHOTS/tray-menu.png"
  fi
  kill "$shown_menu" 2>/dev/null
fi
click "$app" "push button" DEL
wait_for 5 labels_are "Greeting|Q & A|-|Hide Snipcard|Quit|"
check "after DEL" "$(labels)" "Greeting|Q & A|-|Hide Snipcard|Quit|"

# 4. A left click on the icon hides the window and shows it again where it was.
tray activate
wait_for 5 hidden
check "a left click hides the window" "$(hidden && echo yes)" yes
check "the menu offers to show it" "$(labels)" "Greeting|Q & A|-|Show Snipcard|Quit|"
tray click "Q & A"
wait_for 5 clipboard_is answer
check "a title offers its body while the window is hidden" "$(clipboard)" answer
check "and the window stays hidden" "$(hidden && echo yes)" yes
tray activate
wait_for 5 visible
check "a second left click shows it" "$(visible && echo yes)" yes
at_place() { [ "$(frame_geometry "$id")" == "$before" ]; }
wait_for 5 at_place
check "at the same place" "$(frame_geometry "$id")" "$before"

# 5. Keep in Tray When Closed: X and the frame's close button hide the window, writing the
#    preferences; Show brings it back; Quit ends the run, writing them too.
xdotool windowactivate --sync "$id" >/dev/null 2>&1
click "$app" "menu item" Options
wait_for 5 ui --pid "$app" state "menu item" "Keep in Tray When Closed" showing
click "$app" "menu item" "Keep in Tray When Closed"
wait_for 5 grep -q 'KeepInTrayWhenClosed=true' "$XDG_CONFIG_HOME/snipcard/snipcard.conf"
check "the option is stored" "$(grep -c 'KeepInTrayWhenClosed=true' "$XDG_CONFIG_HOME/snipcard/snipcard.conf")" 1
rm -f "$data/scard.prf"
click "$app" "push button" X
wait_for 5 hidden
check "X hides the window" "$(hidden && echo yes)" yes
check "X wrote the preferences" "$(prefs_written && echo yes)" yes
tray click "Show Snipcard"
wait_for 5 visible
check "Show brings the window back" "$(visible && echo yes)" yes
rm -f "$data/scard.prf"
xdotool windowactivate --sync "$id" >/dev/null 2>&1
xdotool key alt+F4
wait_for 5 hidden
check "the frame's close hides the window" "$(hidden && echo yes)" yes
check "the frame's close wrote the preferences" "$(prefs_written && echo yes)" yes
rm -f "$data/scard.prf"
tray click Quit
wait_for 10 ended "$app" || fail "Quit did not end the run"
wait "$app"
check "exit code after Quit" "$?" 0
check "Quit wrote the preferences" "$(prefs_written && echo yes)" yes

# 6. Start at Login writes the autostart entry, which the validator passes and which runs
#    the installed launcher; the mark follows an edit of the file from outside.
start_app
id=$(main_window "$app") || { fail "no main window at the second start"; finish "$log"; }
click "$app" "menu item" Options
click "$app" "menu item" "Start at Login"
wait_for 5 test -f "$entry"
check "Start at Login writes the entry" "$(test -f "$entry" && echo yes)" yes
check "the entry passes desktop-file-validate" "$(desktop-file-validate "$entry" 2>&1 && echo valid)" valid
check "the entry runs the installed launcher" "$(sed -n 's/^Exec=//p' "$entry")" "$launcher --autostart"
click "$app" "menu item" Options
check "the mark is on" "$(ui --pid "$app" --wait 5 state "menu item" "Start at Login" checked && echo yes)" yes
xdotool key Escape
echo "X-GNOME-Autostart-enabled=false" >>"$entry"
click "$app" "menu item" Options
wait_for 5 ui --pid "$app" state "menu item" "Start at Login" showing
check "the mark follows the desktop's own switch" \
  "$(ui --pid "$app" state "menu item" "Start at Login" checked && echo yes || echo no)" no
xdotool key Escape
sed -i '/^X-GNOME-Autostart-enabled=false$/d' "$entry"
tray click Quit
wait_for 10 ended "$app" || fail "Quit did not end the second run"
wait "$app" 2>/dev/null

# 7. The entry's command with Keep in Tray on and a tray there: hidden in the tray. The
#    tray going brings the window back.
registered=$(registrations)
command=$(sed -n 's/^Exec=//p' "$entry")
# shellcheck disable=SC2086
$command >>"$log" 2>&1 &
app=$!
at_exit_kill "$app"
wait_for 10 sh -c "[ \$(grep -c '^registered' '$watch_log') -gt $registered ]"
check "the start at login registers its item" "$(registrations)" $((registered + 1))
check "and keeps its window hidden" "$(hidden && echo yes)" yes
kill "$watcher"
wait "$watcher" 2>/dev/null
wait_for 10 visible
check "the tray going brings the window back" "$(visible && echo yes)" yes
# A panel started anew gets the item again.
registered=$(registrations)
start_watcher
wait_for 10 sh -c "[ \$(grep -c '^registered' '$watch_log') -gt $registered ]"
check "a watcher started anew gets the item again" "$(registrations)" $((registered + 1))
wait_for 5 labels_are "Greeting|Q & A|-|Hide Snipcard|Quit|"
check "with its menu" "$(labels)" "Greeting|Q & A|-|Hide Snipcard|Quit|"
kill "$watcher"
wait "$watcher" 2>/dev/null
click "$app" "menu item" Options
click "$app" "menu item" "Start at Login"
wait_for 5 sh -c "! test -e '$entry'"
check "Start at Login again removes the entry" "$(test -e "$entry" && echo yes || echo no)" no
# Without a tray X ends the run, the option on or not.
click "$app" "push button" X
wait_for 10 ended "$app" || fail "X did not end the run without a tray"
wait "$app" 2>/dev/null

# 8. A panel that starts after the program, its watcher on the bus two seconds before its
#    host registers: the program, asking while there is no host, waits for the host, and
#    the item registers once it has.
: >"$watch_log"
start_app
id=$(main_window "$app") || { fail "no main window at the start before the panel"; finish "$log"; }
start_watcher --host-after 2
wait_for 5 grep -q '^asked false' "$watch_log"
check "the program asked before the host registered" \
  "$(grep -q '^asked false' "$watch_log" && echo yes)" yes
check "no item before the host" "$(registrations)" 0
wait_for 10 grep -q '^registered' "$watch_log"
# The host's registration and the item's, in the order they came.
order() { sed -n 's/^\(host registered\|registered\).*/\1/p' "$watch_log" | tr '\n' '|'; }
check "the item registers once the host does" "$(order)" "host registered|registered|"
wait_for 5 labels_are "Greeting|Q & A|-|Hide Snipcard|Quit|"
check "with its menu" "$(labels)" "Greeting|Q & A|-|Hide Snipcard|Quit|"
tray click Quit
wait_for 10 ended "$app" || fail "Quit did not end the run after a late host"
wait "$app" 2>/dev/null
kill "$watcher"
wait "$watcher" 2>/dev/null
check "nothing was said on the standard error" "$(cat "$log")" ""
finish "$log"
