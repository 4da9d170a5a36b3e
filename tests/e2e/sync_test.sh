#!/usr/bin/env bash
# Two machines sharing one book through a real sync engine: two Syncthings on loopback share
# one folder, and a Snipcard on each side, each on an X session of its own, gets random NEW,
# SAV, DEL, PASTE and Undo Delete commands on both sides at once. Once the folders are alike
# again, every write a command acknowledged (the side's scard.txt held it afterwards) is looked
# for: kept in scard.txt, merged there under another title, named aside in another file (a
# conflict copy), or lost. Run twice: with the ignore rules for the working copy and the
# temporary files, and without them.
#   sync_test.sh PROGRAM
# SNIPCARD_SYNC_SEED repeats a run's command sequence; SNIPCARD_SYNC_COMMANDS and
# SNIPCARD_SYNC_SECONDS bound each side's commands in a run. A lost write or text found on
# another entry fails the test only with SNIPCARD_SYNC_STRICT set; without it the counts are
# printed and only a crash or a harness fault fails. SNIPCARD_SYNC_KEEP=DIR keeps the folders,
# logs and the ledger of commands in DIR.
set -u
program=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
source "$e2e_dir/syncthing.sh"
command -v syncthing >/dev/null || skip "syncthing is missing (package syncthing)"
syncthing --version >/dev/null 2>&1 || skip "syncthing does not run here"
command -v curl >/dev/null || skip "curl is missing (package curl)"
own_session "$@"

seed=${SNIPCARD_SYNC_SEED:-$(date +%s)}
commands=${SNIPCARD_SYNC_COMMANDS:-10}
seconds=${SNIPCARD_SYNC_SECONDS:-35}
echo "seed $seed ($commands commands or $seconds s a side and run; SNIPCARD_SYNC_SEED=$seed repeats it)"
work=$(mktemp -d)
log=$work/harness.log
at_exit_remove "$work"
keep_work() { cp -r "$work/." "$SNIPCARD_SYNC_KEEP"; }
[ -z "${SNIPCARD_SYNC_KEEP:-}" ] || at_exit keep_work
harness_fault() { echo "HARNESS: $*"; [ -s "$log" ] && tail -n 30 "$log"; exit 1; }

# Each side: an X session of its own, kept for both runs.
for side in A B; do
  start_virtual_display || harness_fault "no X session for side $side"
  printf -v "${side}_display" %s "$DISPLAY"
  at_exit_kill "$XVFB_PID" "$WM_PID"
done

# of SIDE NAME: the value of SIDE_NAME (A_app, B_data, ...).
of() { local name=${1}_$2; echo "${!name}"; }
tab=$'\t'
# entries FILE: each entry of the entry text file FILE as a line "title<TAB>body", the body's
# line breaks as \n.
entries() {
  tr -d '\r' 2>/dev/null <"$1" | awk -v OFS='\t' '
    /^title    =/ { title = substr($0, 11); body = ""; lines = 0 }
    /^body     =/ { body = body (lines++ ? "\\n" : "") substr($0, 11) }
    /^endbody  =/ { print title, body }'
}
# holds FOLDER TITLE BODY: FOLDER's scard.txt has that entry.
holds() { entries "$1/scard.txt" | grep -qxF -- "$2$tab$3"; }
# body_of FOLDER TITLE: the body of FOLDER's entry TITLE.
body_of() { entries "$1/scard.txt" | awk -F '\t' -v t="$2" '$1 == t { print $2; exit }'; }
# lacks FOLDER TITLE BODY: FOLDER's scard.txt no longer has that entry.
lacks() { ! holds "$@"; }

# One side's commands, run in a subshell of its own: its display, its Snipcard ($app), its
# folder ($data), its ledger. Each command goes to a line of the ledger:
#   time|side|kind|id|title|base|body|outcome|again_base
# id is the entry's title when the command began, base its body then (what a SAV or DEL
# replaces), again_base its body when a box had the command given again; every title and body begins with the id of the command that made the entry
# (A01, B02, S03 for the book both sides start with).
ledger() {
  local IFS='|'
  echo "$(date +%s%3N)|$side|$*" >>"$work/$run_name.ledger"
}
open_box() { xdotool search --all --onlyvisible --pid "$app" --name '^Snipcard$' | head -1; }
# answer_box: the box the side's Snipcard shows is read into the log and answered as a user
# keeping their text would: Save to a question (Discard when the harness's own typing went
# wrong), else OK. Succeeds when it said that the command was not carried out.
answer_box() {
  local box text
  box=$(open_box)
  [ -n "$box" ] || return 1
  text=$(ui --pid "$app" text dialog Snipcard | tr '\n' ' ')
  echo "$run_name $side box: $text" >&2
  case $text in
    "Save the changes"*)
      if [ -n "$mistyped" ]; then
        xdotool windowactivate --sync "$box" key alt+d
      else
        xdotool windowactivate --sync "$box" key alt+s
      fi
      mistyped=''
      ;;
    *) xdotool windowactivate --sync "$box" key Return ;;
  esac
  wait_for 5 test -z "$(open_box)"
  [[ $text == *"not carried out"* ]]
}
# expect AGAIN CHECK...: CHECK holds within six seconds. Boxes meanwhile are answered; after
# the first that says the command was not carried out, AGAIN gives the command once more, as
# the box asks.
expect() {
  local again=$1 gave_again='' until=$((SECONDS + 6))
  shift
  while [ "$SECONDS" -lt "$until" ]; do
    "$@" && return 0
    if [ -n "$(open_box)" ] && answer_box && [ -z "$gave_again" ]; then
      gave_again=1
      $again
    fi
    sleep 0.1
  done
  return 1
}
# Where the controls are: found once per side, as the window does not move.
find_controls() {
  title_at=$(ui --pid "$app" --wait 10 where text Title) &&
    contents_at=$(ui --pid "$app" --wait 10 where text Contents) &&
    del_at=$(ui --pid "$app" --wait 10 where "push button" DEL) &&
    paste_at=$(ui --pid "$app" --wait 10 where "push button" PASTE)
}
# shellcheck disable=SC2086
press() { xdotool mousemove $1 click 1; }
nothing() { :; }
field_is() { [ "$(ui --pid "$app" value text "$1")" == "$2" ]; }
# type_into FIELD AT TEXT: FIELD (Title or Contents, shown at AT) holds TEXT, typed as a user
# types it; typed once more when a box or a reload took some of the keys. Text that is still
# not right is given up at the next question.
type_into() {
  for _ in 1 2; do
    press "$2"
    xdotool key ctrl+a
    xdotool type --delay 12 -- "$3"
    expect nothing field_is "$1" "$3" && return 0
  done
  mistyped=1
  return 1
}
# title_kept ID: the title field still holds ID, typed again when keys meant for the contents
# reached it (a box that took the focus gives it back to the title field).
title_kept() { field_is Title "$1" || type_into Title "$title_at" "$1"; }
# show ID: the entry whose title is ID, found as a user finds it: Find Entry, the title, Enter.
show() {
  press "$title_at"
  xdotool key ctrl+f
  xdotool type --delay 12 -- "$1"
  xdotool key Return
  expect nothing field_is Title "$1"
}
token() { printf '%04x%04x' $RANDOM $RANDOM; }
give_save() { xdotool key ctrl+s; }
# done_if CHECK...: the outcome of a command whose write CHECK tells of, into outcome.
done_if() { if expect "$again" "$@"; then outcome=acked; else outcome=not-done; fi; }
# again_on ID: what giving the command again on entry ID finds: its body then, into
# again_base.
again_on() { again_base=$(body_of "$data" "$1"); }

# The commands, each a ledger line. Each leaves the fields saved, as far as Snipcard let it.
do_new() {
  local id=$1 body outcome=no-new-entry again=give_new
  body="$1 v1 $(token)"
  give_new() { press "$title_at" && xdotool key ctrl+n; }
  give_new
  # The entry NEW adds is stored at once, empty; then the typed title and body are saved.
  if expect give_new holds "$data" "" "" && expect nothing field_is Title ""; then
    outcome=not-typed
    if type_into Title "$title_at" "$id" && type_into Contents "$contents_at" "$body" &&
      title_kept "$id"; then
      again=give_save
      give_save
      done_if holds "$data" "$id" "$body"
    fi
  fi
  ledger NEW "$id" "$id" "" "$body" "$outcome"
}
do_save() {
  local id=$1 base body outcome=not-shown again=save_again again_base=''
  save_again() { again_on "$id" && give_save; }
  body="${id%% *} v$RANDOM $(token)"
  if show "$id"; then
    base=$(body_of "$data" "$id")
    outcome=not-typed
    if type_into Contents "$contents_at" "$body" && title_kept "$id"; then
      give_save
      done_if holds "$data" "$id" "$body"
    fi
  fi
  ledger SAV "$id" "$id" "${base:-}" "$body" "$outcome" "$again_base"
}
do_delete() {
  local id=$1 base outcome=not-shown again=delete_again again_base=''
  give_delete() { press "$del_at"; }
  delete_again() { again_on "$id" && give_delete; }
  if show "$id"; then
    base=$(body_of "$data" "$id")
    give_delete
    done_if lacks "$data" "$id" "$base"
    [ "$outcome" == acked ] && deleted=$id$tab$base
  fi
  ledger DEL "$id" "$id" "${base:-}" "" "$outcome" "$again_base"
}
do_paste() {
  local id=$1 text outcome=no-clipboard again=give_paste
  text="$1 pasted $(token)"
  give_paste() { press "$paste_at"; }
  printf %s "$text" | xclip -selection clipboard
  if wait_for 5 clipboard_is "$text"; then
    give_paste
    done_if holds "$data" "$text" "$text"
  fi
  ledger PASTE "$text" "$text" "" "$text" "$outcome"
}
# Undo Delete of this side's last DEL: a write of the entry it removed.
do_undo() {
  local id=${deleted%%"$tab"*} base=${deleted#*"$tab"} again=give_undo
  give_undo() { press "$title_at" && xdotool key ctrl+alt+z; }
  deleted=
  give_undo
  done_if holds "$data" "$id" "$base"
  ledger UNDO "$id" "$id" "" "$base" "$outcome"
}

# side_commands SIDE N: SIDE's random commands (the N-th sequence of the seed), until their
# count or time is up.
side_commands() {
  side=$1
  export DISPLAY
  DISPLAY=$(of "$side" display)
  app=$(of "$side" app)
  data=$(of "$side" data)
  RANDOM=$((seed * 2 + $2))
  deleted=
  mistyped=''
  find_controls || { echo "HARNESS: side $side: controls not found"; return 1; }
  local made=0 began=$SECONDS ids pick
  for _ in $(seq "$commands"); do
    [ $((SECONDS - began)) -lt "$seconds" ] || break
    for _ in 1 2 3; do [ -z "$(open_box)" ] || answer_box || true; done
    mapfile -t ids < <(entries "$data/scard.txt" | cut -f1 | grep -E '^[ABS][0-9]{2}( |$)')
    pick=${ids[RANDOM % (${#ids[@]} > 0 ? ${#ids[@]} : 1)]:-}
    echo "$run_name $side $((SECONDS - began)) s"
    case $((RANDOM % 10)) in
      0 | 1 | 2) made=$((made + 1)) && do_new "$(printf '%s%02d' "$side" "$made")" ;;
      3 | 4 | 5) [ -n "$pick" ] && do_save "$pick" ;;
      6) [ -n "$pick" ] && [ "${#ids[@]}" -gt 2 ] && do_delete "$pick" ;;
      7 | 8) made=$((made + 1)) && do_paste "$(printf '%s%02d' "$side" "$made")" ;;
      9) if [ -n "$deleted" ]; then do_undo; elif [ -n "$pick" ]; then do_save "$pick"; fi ;;
    esac
  done
}

# tree FOLDER: the checksum of each file of FOLDER that is synced.
tree() {
  local ignored=()
  [ -z "$ignoring" ] || ignored=(! -name scards.dat ! -name '.*.new-*')
  (cd "$1" && find . -type f ! -path './.stfolder/*' ! -name .stignore ! -name '.syncthing.*' \
    "${ignored[@]}" -print0 | sort -z | xargs -0r md5sum)
}
in_step() {
  st_in_step A book B && st_in_step B book A && [ "$(tree "$A_data")" == "$(tree "$B_data")" ]
}
# settle: both Syncthings look again and agree, and the folders are alike, after two scans
# in a row. Fails after a minute.
settle() {
  local agreed=0 began=$SECONDS
  while [ $((SECONDS - began)) -lt 60 ]; do
    st_scan A book && st_scan B book
    if wait_for 5 in_step; then
      agreed=$((agreed + 1))
      [ "$agreed" -ge 2 ] && return 0
    else
      agreed=0
    fi
  done
  return 1
}

# found_elsewhere BODY: some file of either folder other than the book itself and the working
# copy holds an entry with BODY: a conflict copy or a file set aside.
found_elsewhere() {
  grep -rlF --exclude=scard.txt --exclude='scards*.dat' --exclude=scard.prf -e "body     =$1" \
    "$A_data" "$B_data" >/dev/null 2>&1
}
# wrong_entries: entries in any file of the folder whose body begins with another entry's id
# than the title's: text that landed on another entry.
wrong_entries() {
  local file
  find "$A_data" -type f -name '*.txt' ! -path '*/.stfolder/*' | while read -r file; do
    entries "$file" | awk -F '\t' -v f="${file#"$A_data"/}" '
      $1 ~ /^[ABS][0-9][0-9]/ { split($1, t, " "); split($2, b, " ")
        if (t[1] != b[1]) print f ": " $1 " holds " $2 }'
  done
}

# acked_later KINDS ID FIELD VALUE: an acknowledged command of one of KINDS (a pattern) on
# entry ID has VALUE in its FIELD (6 the body it began from, 7 the body it wrote, 9 the body
# it was given again over).
acked_later() {
  awk -F '|' -v kinds="^($1)$" -v id="$2" -v field="$3" -v value="$4" '
    $8 == "acked" && $3 ~ kinds && $4 == id && $field == value { found = 1 }
    END { exit !found }' "$work/$run_name.ledger"
}

# count: classifies every acknowledged write of the run and prints the counts.
count() {
  local kept=0 merged=0 aside=0 lost=0 over=0 superseded=0 writes=0 deletes=0 undone=0
  local side kind id title base body outcome
  while IFS='|' read -r _ side kind id title base body outcome _; do
    [ "$outcome" == acked ] || continue
    if [ "$kind" == DEL ]; then
      deletes=$((deletes + 1))
      # A delete the sync undid: its entry back as it was, without an Undo Delete of it.
      if ! acked_later UNDO "$id" 7 "$base" && holds "$A_data" "$title" "$base"; then
        undone=$((undone + 1))
      fi
      continue
    fi
    writes=$((writes + 1))
    # Replaced or deleted by a command that had seen it (bodies are unique): not expected to
    # be anywhere.
    if acked_later 'SAV|DEL' "$id" 6 "$body"; then
      superseded=$((superseded + 1))
    elif holds "$A_data" "$title" "$body"; then
      kept=$((kept + 1))
    elif entries "$A_data/scard.txt" | cut -f2 | grep -qxF -- "$body"; then
      merged=$((merged + 1))
    elif found_elsewhere "$body"; then
      aside=$((aside + 1))
    else
      lost=$((lost + 1))
      echo "  lost: $kind on side $side of $title: \"$body\""
      # Replaced by a command the other side gave again after a box, over text that side
      # never showed.
      if acked_later 'SAV|DEL' "$id" 9 "$body"; then
        over=$((over + 1))
        echo "    replaced by a command given again after a box"
      fi
    fi
  done <"$work/$run_name.ledger"
  local wrong copies dat_copies refused
  wrong=$(wrong_entries)
  copies=$(find "$A_data" -name '*sync-conflict*' | wc -l)
  dat_copies=$(find "$A_data" -name 'scards.sync-conflict*' | wc -l)
  refused=$(grep -c "^$run_name .* box: .*not carried out" "$log")
  echo "$run_name: $(wc -l <"$work/$run_name.ledger") commands ($(cut -d'|' -f8 "$work/$run_name.ledger" | sort | uniq -c |
    awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2 }')), $writes acknowledged writes ($superseded replaced or deleted later), $deletes deletes"
  echo "$run_name: kept $kept, merged $merged, named aside $aside, lost $lost ($over of them replaced by a command given again after a box); entries at the end $(entries "$A_data/scard.txt" | wc -l)"
  echo "$run_name: $copies conflict copies ($dat_copies of scards.dat), $undone deletes undone, $refused commands refused by a box and given again"
  [ -z "$wrong" ] || while read -r line; do echo "  on another entry: $line"; done <<<"$wrong"
  run_lost=$lost
  run_wrong=$(printf '%s' "$wrong" | grep -c .)
}

# run NAME IGNORE: a run with fresh Syncthings, folders and Snipcards; IGNORE (yes or no) says
# whether both folders exclude the working copy and the temporary files.
run() {
  run_name=$1
  ignoring=${2/no/}
  local home=$work/$1 side other
  : >"$work/$run_name.ledger"
  for side in A B; do
    mkdir -p "$home/$side/.local/share/snipcard/.stfolder"
    printf -v "${side}_data" %s "$home/$side/.local/share/snipcard"
    st_make "$side" "$home/$side/syncthing" || harness_fault "no Syncthing configuration"
  done
  if [ -n "$ignoring" ]; then
    printf '%s\n' scards.dat '.*.new-*' | tee "$A_data/.stignore" >"$B_data/.stignore"
  fi
  entry_text S01 "S01 v0 seed" S02 "S02 v0 seed" S03 "S03 v0 seed" S04 "S04 v0 seed" \
    >"$A_data/scard.txt"
  for side in A B; do
    st_start "$side" "$home/$side/syncthing" "$log" || harness_fault "Syncthing $side did not start"
  done
  for side in A B; do
    other=B
    [ "$side" == A ] || other=A
    st_introduce "$side" "$other" >/dev/null || harness_fault "$side does not know $other"
    st_share "$side" book "$(of "$side" data)" "$other" >/dev/null ||
      harness_fault "$side does not share the folder"
  done
  wait_for 60 st_connected A B || harness_fault "the Syncthings did not connect"
  wait_for 60 cmp -s "$A_data/scard.txt" "$B_data/scard.txt" || harness_fault "the seed book did not arrive"

  for side in A B; do
    DISPLAY=$(of "$side" display) HOME=$home/$side XDG_CONFIG_HOME=$home/$side/.config \
      XDG_DATA_HOME=$home/$side/.local/share \
      "$program" --folder "$(of "$side" data)" >>"$work/$side.log" 2>&1 &
    printf -v "${side}_app" %s "$!"
    at_exit_kill "$!"
  done
  for side in A B; do
    DISPLAY=$(of "$side" display) main_window "$(of "$side" app)" >/dev/null ||
      harness_fault "no window on side $side"
  done

  local began=$SECONDS a
  side_commands A 0 >>"$log" 2>&1 &
  a=$!
  side_commands B 1 >>"$log" 2>&1 &
  wait "$a" "$!"
  echo "$run_name: the commands took $((SECONDS - began)) s"
  began=$SECONDS
  if settle; then
    echo "$run_name: the folders were alike $((SECONDS - began)) s later"
  else
    echo "$run_name: the folders still differ a minute after the last command:"
    diff <(tree "$A_data") <(tree "$B_data") | head
    unsettled=$((unsettled + 1))
  fi
  for side in A B; do
    kill -0 "$(of "$side" app)" 2>/dev/null ||
      harness_fault "Snipcard on side $side ended: $(tail -n 20 "$work/$side.log")"
  done
  count
  local ended=("$A_app" "$B_app" "$A_pid" "$B_pid")
  kill "${ended[@]}"
  wait "${ended[@]}" 2>/dev/null
  total_lost=$((total_lost + run_lost))
  total_wrong=$((total_wrong + run_wrong))
}

total_lost=0
total_wrong=0
unsettled=0
A_data=
B_data=
run ignored yes
run unignored no
echo "both runs: $total_lost acknowledged writes lost, $total_wrong entries holding another's text ($SECONDS s)"
if [ -n "${SNIPCARD_SYNC_STRICT:-}" ]; then
  [ "$total_lost" -eq 0 ] || fail "acknowledged writes lost"
  [ "$total_wrong" -eq 0 ] || fail "text found on another entry"
  [ "$unsettled" -eq 0 ] || fail "the folders did not become alike"
fi
finish "$log"
