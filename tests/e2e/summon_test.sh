#!/usr/bin/env bash
# Snipcard reached from any program, on the real program under Xvfb and openbox: the global
# shortcut and --pick bring it forward with the entry list's field focused, a chosen entry
# is pasted into the program that was active (a GTK text field, read back), Esc hands the
# focus back, a minimized window is minimized again; the option off leaves only the
# clipboard; a key another client holds is told. The command line (--list, --print, --copy)
# with and without a running Snipcard; the portal's global shortcut against a stand-in on the
# private session bus; and on weston, --pick and a chosen entry read back with wl-paste.
#   summon_test.sh PROGRAM
# With SNIPCARD_E2E_SHOTS naming a folder, the summoned window and the box about a taken key
# are kept there as screenshots.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
own_session "$@"
command -v xdotool >/dev/null || skip "xdotool is missing"

work=$(mktemp -d)
log=$work/program.log
export XDG_CONFIG_HOME=$work/config
at_exit_remove "$work"
start_virtual_display || exit 1

screenshot() {
  [ -n "${SNIPCARD_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$SNIPCARD_E2E_SHOTS" && import -window root "$SNIPCARD_E2E_SHOTS/$1.png"
}
# A folder with five entries, one of them with a title outside ASCII, one with an empty body.
make_folder() {
  mkdir -p "$1"
  entry_text 'Postal address' $'Main street 1\r\n12345 Town' Signature regards \
    'Grüße' 'Schöne Grüße' 'Signature long' 'kind regards' Blank '' |
    iconv -f UTF-8 -t WINDOWS-1252 >"$1/scard.txt"
}
folder_state() { (cd "$1" && stat -c '%n %y' . && ls -lA --time-style=full-iso && md5sum ./*) 2>&1; }
active() { xdotool getactivewindow 2>/dev/null; }
active_is() { [ "$(active)" == "$1" ]; }
minimized() { xwininfo -id "$1" | grep -q 'IsUnMapped\|IsUnviewable'; }
# left PID: program PID's main window knows it is no longer the active one. A program that
# is busy learns it late, and a summon then would meet that old news.
left() { ! ui --pid "$1" state frame Rudazodor active; }

# The other program, told what to do line by line; tell leaves its answer in "answer".
coproc other { exec /usr/bin/python3 "$e2e_dir/gtk_field.py" 2>>"$log"; }
at_exit_kill "${other_PID:?}"
field_is_not() { tell text && [ "$answer" != "$1" ]; }

data=$work/data
make_folder "$data"

# 1. The command line with no Snipcard running: read from scard.txt, nothing written.
before=$(folder_state "$data")
list=$(cd "$data" && "$program" --list)
check "--list alone" "$list" \
  "$(printf '1\tPostal address\n2\tSignature\n3\tGrüße\n4\tSignature long\n5\tBlank')"
# name, exit code, standard output
print_cases=(
  "Signature|0|regards"
  "signature|0|regards"
  "post|0|Main street 1\n12345 Town"
  "GRÜSSE|0|Schöne Grüße"
  "grüße|0|Schöne Grüße"
  "#4|0|kind regards"
  "#5|0|"
  "#6|3|"
  "sign|3|"
  "nothing like it|3|"
)
# print_all WHEN: every case of the table, then the several that "sign" names in $work/several.
print_all() {
  local row name code body got rc
  for row in "${print_cases[@]}"; do
    IFS='|' read -r name code body <<<"$row"
    got=$(cd "$data" && "$program" --print "$name" 2>/dev/null)
    rc=$?
    check "--print '$name' $1: exit code" "$rc" "$code"
    check "--print '$name' $1: body" "$got" "$(printf '%b' "$body")"
  done
  (cd "$data" && "$program" --print sign 2>"$work/several" >/dev/null)
  check "several named are listed ($1)" "$(cat "$work/several")" \
    "$(printf "snipcard: 'sign' names several entries:\n2\tSignature\n4\tSignature long")"
}
print_all alone
check "a wrong command line" "$("$program" --print >/dev/null 2>&1; echo $?)" 2
check "the folder after --list and --print alone" "$(folder_state "$data")" "$before"

# 2. Snipcard runs; the other program's field has the focus.
(cd "$data" && exec "$program") >>"$log" 2>&1 &
app=$!
at_exit_kill "$app"
id=$(main_window "$app") || { fail "no main window appeared"; finish "$log"; }
wait_for 20 xdotool search --onlyvisible --pid "$other_PID" --name '^Other program$' ||
  { fail "the other program did not show"; finish "$log"; }
other_id=$(xdotool search --onlyvisible --pid "$other_PID" --name '^Other program$' | head -1)
xdotool windowmove --sync "$other_id" 500 600
summon_from_other() {
  xdotool windowactivate --sync "$other_id" >/dev/null 2>&1
  wait_for 5 active_is "$other_id" || fail "the other program is not active"
  wait_for 5 left "$app"
  xdotool key --clearmodifiers ctrl+alt+Insert
  wait_for 5 active_is "$id" || { fail "the shortcut did not bring Snipcard forward"; return 1; }
}

# choose PID TYPED ITEM BODY WHEN: TYPED into the summoned window of PID, its match ITEM taken
# with Enter; BODY is then on the clipboard and the focus back in the other program.
choose() {
  xdotool type --delay 50 "$2"
  wait_for 5 ui --pid "$1" state "list item" "$3" showing
  xdotool key Return
  wait_for 5 clipboard_is "$4" || fail "the clipboard does not hold the body $5"
  wait_for 5 active_is "$other_id" || fail "the focus did not go back $5"
}

# 2a. The shortcut, a typed part of a title and Enter: pasted into the other field.
tell "set Dear Sir, "
summon_from_other
wait_for 5 ui --pid "$app" state "combo box" "*" focused ||
  fail "the entry list's field has no focus after the shortcut"
wait_until_painted 5 root
screenshot summoned
xdotool type --delay 50 "signa"
wait_for 5 ui --pid "$app" state "list item" Signature showing
xdotool key Return
wait_for 5 field_is "Dear Sir, regards" || true
check "pasted into the other program" "$answer" "Dear Sir, regards"
check "the focus is back in the other program" "$(active_is "$other_id" && echo yes)" yes
check "the clipboard holds the body" "$(clipboard)" regards
check "the primary selection holds the body" "$(timeout 5 xclip -o -selection primary)" regards

# 2a'. An entry with an empty body puts nothing on the clipboard: the focus goes back, and
#      what the clipboard held before is not pasted.
tell "set untouched"
summon_from_other
xdotool type --delay 50 "blank"
wait_for 5 ui --pid "$app" state "list item" Blank showing
xdotool key Return
wait_for 5 active_is "$other_id" || fail "the focus did not go back after an empty entry"
check "an empty entry pastes nothing" "$(wait_for 1 field_is_not untouched && echo "$answer")" ""
check "the clipboard after an empty entry" "$(clipboard)" regards

# 2b. Esc hands the focus back without a paste.
tell "set unchanged"
summon_from_other
xdotool key Escape
wait_for 5 active_is "$other_id" || fail "Esc did not give the focus back"
check "Esc pastes nothing" "$(field_is unchanged && echo yes)" yes

# 2c. A minimized Snipcard is minimized again after the paste.
xdotool windowminimize --sync "$id"
tell "set "
summon_from_other
xdotool type --delay 50 "grü"
wait_for 5 ui --pid "$app" state "list item" "Grüße" showing
xdotool key Return
wait_for 5 field_is "Schöne Grüße" || true
check "pasted non-ASCII text" "$answer" "Schöne Grüße"
check "minimized again" "$(wait_for 5 minimized "$id" && echo yes)" yes

# 2d. --pick as a second start brings it forward the same way.
tell "set x "
xdotool windowactivate --sync "$other_id" >/dev/null 2>&1
check "--pick as a second start" "$(cd "$data" && "$program" --pick >/dev/null 2>&1; echo $?)" 0
wait_for 5 active_is "$id" || fail "--pick did not bring Snipcard forward"
xdotool type --delay 50 "#"
xdotool key BackSpace
xdotool type --delay 50 "long"
wait_for 5 ui --pid "$app" state "list item" "Signature long" showing
xdotool key Return
wait_for 5 field_is "x kind regards" || true
check "--pick pastes the chosen entry" "$answer" "x kind regards"
check "minimized again after --pick" "$(wait_for 5 minimized "$id" && echo yes)" yes

# 2e. With "Paste Into the Previous Program" off only the clipboard changes.
xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowmap --sync "$id"
wait_for 5 active_is "$id"
click "$app" "menu item" "Options"
click "$app" "menu item" "Paste Into the Previous Program"
wait_for 5 grep -q 'PasteIntoPreviousProgram=false' "$XDG_CONFIG_HOME/snipcard/snipcard.conf" ||
  fail "the option was not written to snipcard.conf"
tell "set kept"
summon_from_other
choose "$app" postal "Postal address" "$(printf 'Main street 1\n12345 Town')" "with the option off"
check "with the option off the field is unchanged" "$(field_is kept && echo yes)" yes

# 2f. Options, Shortcut...: the new key summons at once, the old one no more.
xdotool windowactivate --sync "$id" >/dev/null 2>&1
wait_for 5 active_is "$id"
click "$app" "menu item" "Options"
click "$app" "menu item" "Shortcut…"
dialog_active() { [ "$(xdotool getactivewindow getwindowname)" == Shortcut ]; }
wait_for 5 dialog_active || fail "no shortcut dialog"
# The key pressed, the focus is on OK: Enter confirms.
xdotool key --clearmodifiers ctrl+shift+F11 Return
wait_for 5 grep -q 'Shortcut=Ctrl+Shift+F11' "$XDG_CONFIG_HOME/snipcard/snipcard.conf" ||
  fail "the new key was not written to snipcard.conf"
xdotool windowactivate --sync "$other_id" >/dev/null 2>&1
wait_for 5 active_is "$other_id"
xdotool key --clearmodifiers ctrl+alt+Insert
check "the old key no longer summons" "$(wait_for 1 active_is "$id" && echo yes)" ""
xdotool key --clearmodifiers ctrl+shift+F11
wait_for 5 active_is "$id" || fail "the new key did not bring Snipcard forward"
xdotool key Escape
wait_for 5 active_is "$other_id" || fail "Esc did not give the focus back"

# 3. The command line with Snipcard running: the same answers, from the running one.
check "--list with Snipcard running" "$(cd "$data" && "$program" --list)" "$list"
print_all running
check "--copy with Snipcard running" "$(cd "$data" && "$program" --copy grüße; echo $?)" 0
wait_for 5 clipboard_is "Schöne Grüße" || fail "--copy did not put the body on the clipboard"
check "--copy of a name that names nothing" "$(cd "$data" && "$program" --copy zz 2>/dev/null; echo $?)" 3
empty_told="snipcard: entry 5 'Blank' is empty: the clipboard was left as it was"
check "--copy of an empty entry" "$(cd "$data" && "$program" --copy blank 2>&1; echo $?)" \
  "$(printf '%s\n0' "$empty_told")"
check "the clipboard after --copy of an empty entry" "$(clipboard)" "Schöne Grüße"

# 4. --copy with no Snipcard running starts one that holds the clipboard, but only for an
#    entry with a body: none is started for a name that names none or several, or for an
#    empty body.
copy_data=$work/copy
make_folder "$copy_data"
# started_in FOLDER: the Snipcards a --copy started there.
started_in() {
  local pid
  for pid in $(pgrep -f "^/proc/self/exe --folder=\.$"); do
    [ "$(readlink "/proc/$pid/cwd")" == "$1" ] && echo "$pid"
  done
}
# name, exit code, standard error
copy_cases=(
  "zz|3|snipcard: no entry is named 'zz'"
  "sign|3|snipcard: 'sign' names several entries:\n2\tSignature\n4\tSignature long"
  "blank|0|$empty_told"
)
for row in "${copy_cases[@]}"; do
  IFS='|' read -r name code told <<<"$row"
  check "--copy '$name' alone" \
    "$(cd "$copy_data" && timeout 20 "$program" --copy "$name" 2>&1; echo $?)" \
    "$(printf '%b\n%s' "$told" "$code")"
  check "--copy '$name' alone starts no Snipcard" "$(started_in "$copy_data")" ""
done
check "the clipboard after --copy alone told of nothing to copy" "$(clipboard)" "Schöne Grüße"
check "--copy alone" "$(cd "$copy_data" && timeout 20 "$program" --copy '#2'; echo $?)" 0
wait_for 5 clipboard_is regards || fail "--copy alone did not put the body on the clipboard"
copier=$(pgrep -f -n "^/proc/self/exe --folder=\.$" || true)
[ -z "$copier" ] || at_exit_kill "$copier"

# 5. A key another client holds: the start says so once, naming the key. From here on the
#    settings are fresh ones, with the default key.
export XDG_CONFIG_HOME=$work/fresh-config
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=
# The stand-ins below are told through FIFOs: a script has one coprocess at a time.
mkfifo "$work/holder.in" "$work/portal.in"
/usr/bin/python3 "$e2e_dir/key_holder.py" <"$work/holder.in" >"$work/holder.out" 2>>"$log" &
holder=$!
at_exit_kill "$holder"
exec 7>"$work/holder.in"
wait_for 10 grep -q held "$work/holder.out" || fail "the other client does not hold the key"
taken_data=$work/taken
make_folder "$taken_data"
(cd "$taken_data" && exec "$program") >>"$log" 2>&1 &
second=$!
at_exit_kill "$second"
if box "$second" 20 >/dev/null; then
  told=$(ui --pid "$second" --wait 5 text alert Snipcard)
  case $told in
    *"Ctrl+Alt+Ins"*"taken"*) echo "ok: the box names the taken key" ;;
    *) fail "the box does not name the taken key: $told" ;;
  esac
  check "the box offers the dialog" \
    "$(ui --pid "$second" state "push button" "Choose Another Key…" showing && echo yes)" yes
  wait_until_painted 5 root
  screenshot shortcut-taken
else
  fail "no box about the taken key"
fi
kill "$second" "$holder" 2>/dev/null
exec 7>&-

# 6. The portal of a Wayland session (a stand-in on this test's own session bus): the key
#    is bound through it, and its Activated signal brings the window forward.
/usr/bin/python3 "$e2e_dir/portal_standin.py" "$work/portal.log" --no-remote-desktop \
  <"$work/portal.in" >"$work/portal.out" 2>>"$log" &
portal=$!
at_exit_kill "$portal"
exec 8>"$work/portal.in"
wait_for 10 grep -q ready "$work/portal.out" || fail "the portal stand-in did not start"
portal_data=$work/portal
make_folder "$portal_data"
(cd "$portal_data" && exec env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-none \
  QT_QPA_PLATFORM=xcb "$program") >>"$log" 2>&1 &
portal_app=$!
at_exit_kill "$portal_app"
portal_id=$(main_window "$portal_app") || fail "no window with the portal"
wait_for 10 grep -q '^bound ' "$work/portal.log" || fail "nothing was bound through the portal"
check "BindShortcuts with the configured key" "$(grep '^bound ' "$work/portal.log")" \
  "bound summon CTRL+ALT+Insert"
xdotool windowactivate --sync "$other_id" >/dev/null 2>&1
wait_for 5 active_is "$other_id"
wait_for 5 left "$portal_app"
tell "set kept"
printf 'activate\n' >&8
wait_for 5 active_is "${portal_id:-none}" || fail "Activated did not bring the window forward"
# Snipcard on XWayland in a Wayland session whose portal offers no remote desktop types into
# no other program: the user pastes.
wait_for 5 ui --pid "$portal_app" state "combo box" "*" focused ||
  fail "the entry list's field has no focus after Activated"
choose "$portal_app" "grü" "Grüße" "Schöne Grüße" "in a Wayland session"
check "nothing is typed into the other program in a Wayland session" \
  "$(wait_for 1 field_is_not kept && echo "$answer")" ""
kill "$portal_app" 2>/dev/null
printf 'quit\n' >&8
exec 8>&-

tell quit

# 7. Wayland (weston, its kiosk shell in the X session): --pick as a second start exits 0 with
#    the window forward, and the entry chosen is on the Wayland clipboard. No program may type
#    into another there: nothing is pasted. Weston lets no program bring its own window
#    forward: with another program's window active, --pick without a launcher's token exits 5
#    and says so, and the window stays where it was.
wayland_part() {
  local socket output wayland_data
  if ! command -v weston >/dev/null || ! command -v wl-paste >/dev/null; then
    echo "SKIPPED: the Wayland part: weston or wl-paste is missing"
    return 0
  fi
  socket=snipcard-summon-$$
  weston --backend=x11-backend.so --shell=kiosk-shell.so --socket="$socket" --use-pixman \
    --width=800 --height=500 --log="$work/weston.log" >/dev/null 2>&1 &
  weston=$!
  at_exit_kill "$weston"
  if ! wait_for 20 test -S "$XDG_RUNTIME_DIR/$socket"; then
    echo "SKIPPED: the Wayland part: weston does not start: $(tail -n 3 "$work/weston.log")"
    return 0
  fi
  output=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$work/weston.log")
  wayland_data=$work/wayland
  make_folder "$wayland_data"
  (cd "$wayland_data" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland \
    "$program") >>"$log" 2>&1 &
  wayland_app=$!
  at_exit_kill "$wayland_app"
  ui --pid "$wayland_app" --wait 30 where frame Rudazodor >/dev/null ||
    { fail "no main window on Wayland"; return 1; }
  check "--pick on Wayland" "$(cd "$wayland_data" && env -u DISPLAY WAYLAND_DISPLAY="$socket" \
    XDG_SESSION_TYPE=wayland "$program" --pick >/dev/null 2>&1; echo $?)" 0
  wait_for 5 ui --pid "$wayland_app" state "combo box" "*" focused ||
    fail "the entry list's field has no focus after --pick on Wayland"
  # Weston takes the keyboard once its window is active and the pointer has entered it; on a
  # busy machine the first keys may still go nowhere, so the typing is tried again, over
  # whatever reached the field.
  typed_in() { ui --pid "$wayland_app" state "list item" "Grüße" showing; }
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$output" >/dev/null 2>&1
    xdotool mousemove 0 0
    xdotool mousemove --window "$output" 400 250
    xdotool key ctrl+a
    xdotool type --delay 50 "grü"
    wait_for 5 typed_in && break
  done
  typed_in || fail "typing did not reach the entry list on Wayland"
  xdotool key Return
  wl_clipboard() { WAYLAND_DISPLAY=$socket timeout 5 wl-paste -n 2>/dev/null; }
  wl_clipboard_is() { [ "$(wl_clipboard)" == "$1" ]; }
  wait_for 5 wl_clipboard_is "Schöne Grüße" || fail "the chosen entry is not on the Wayland clipboard"
  check "the Wayland clipboard" "$(wl_clipboard)" "Schöne Grüße"

  mkfifo "$work/field.in"
  exec 9<>"$work/field.in"
  env -u DISPLAY WAYLAND_DISPLAY="$socket" GDK_BACKEND=wayland /usr/bin/python3 \
    "$e2e_dir/gtk_field.py" <&9 >/dev/null 2>>"$log" &
  at_exit_kill "$!"
  wait_for 20 left "$wayland_app" ||
    { fail "the other Wayland program did not come forward"; return 1; }
  check "--pick on Wayland where weston keeps the window back" "$(cd "$wayland_data" &&
    env -u DISPLAY -u XDG_ACTIVATION_TOKEN WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland \
      "$program" --pick >/dev/null 2>"$work/pick.err"; echo $?)" 5
  check "--pick says the window did not come forward" \
    "$(grep -c "did not bring Snipcard's window forward" "$work/pick.err")" 1
  check "the window kept back is not active" "$(left "$wayland_app" && echo yes)" yes
  exec 9>&-
}
wayland_part
finish "$log"
