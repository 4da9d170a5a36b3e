# shellcheck shell=bash
# A Syncthing of a test's own, driven through its REST API: loopback only (no discovery,
# relays, NAT, usage or crash reports), its GUI on 127.0.0.1 with an API key. Sourced by
# sync_test.sh after lib.sh.

# free_ports COUNT: COUNT different TCP ports on 127.0.0.1 that nothing listens on now and that
# no earlier call gave (st_ports_given): two Syncthings never get one port between them.
st_ports_given=()
free_ports() {
  python3 - "$1" "${st_ports_given[@]}" <<'PY'
import socket, sys
count, given = int(sys.argv[1]), set(sys.argv[2:])
held, ports = [], []
while len(ports) < count:
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
    port = str(s.getsockname()[1])
    if port not in given and port not in ports:
        ports.append(port)
print(" ".join(ports))
PY
}

# st_option HOME NAME VALUE: sets option NAME in the configuration under HOME.
st_option() {
  sed -i "s|<$2>[^<]*</$2>|<$2>$3</$2>|" "$1/config.xml"
}

# st_make NAME HOME: a configuration and keys under HOME for a Syncthing called NAME, that
# listens on and answers on loopback ports of its own. Sets NAME_id, NAME_gui, NAME_listen
# and NAME_key.
st_make() {
  local name=$1 home=$2 id gui listen key
  id=$(syncthing generate --home="$home" --no-default-folder 2>&1 | sed -n 's/.*Device ID: //p')
  [ -n "$id" ] || return 1
  read -r gui listen < <(free_ports 2) && [ -n "$listen" ] || return 1
  st_ports_given+=("$gui" "$listen")
  key=$(head -c 18 /dev/urandom | base64 | tr '+/' 'xy')
  sed -i -e "s|<address>127.0.0.1:[0-9]*</address>|<address>127.0.0.1:$gui</address>|" \
    -e "s|<apikey>[^<]*</apikey>|<apikey>$key</apikey>|" "$home/config.xml"
  st_option "$home" listenAddress "tcp://127.0.0.1:$listen"
  local off
  for off in globalAnnounceEnabled localAnnounceEnabled relaysEnabled natEnabled startBrowser \
    crashReportingEnabled restartOnWakeup; do
    st_option "$home" "$off" false
  done
  st_option "$home" urAccepted -1
  st_option "$home" autoUpgradeIntervalH 0
  printf -v "${name}_id" %s "$id"
  printf -v "${name}_gui" %s "$gui"
  printf -v "${name}_listen" %s "$listen"
  printf -v "${name}_key" %s "$key"
}

# st_rest NAME METHOD PATH [JSON]: asks Syncthing NAME's REST API; prints its answer.
st_rest() {
  local gui=${1}_gui key=${1}_key
  curl -fsS --max-time 5 -X "$2" -H "X-API-Key: ${!key}" ${4:+-H 'Content-Type: application/json' -d "$4"} \
    "http://127.0.0.1:${!gui}/rest/$3"
}

# json FIELD: the field FIELD of the JSON object on standard input.
json() { python3 -c 'import json, sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

# st_start NAME HOME LOG: runs Syncthing NAME and waits until its REST API answers.
st_start() {
  STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$2" --no-browser --no-restart \
    >>"$3" 2>&1 &
  printf -v "${1}_pid" %s "$!"
  at_exit_kill "$!"
  wait_for 30 st_rest "$1" GET system/ping
}

# st_introduce NAME OTHER: NAME knows device OTHER and dials it at its loopback address.
st_introduce() {
  local id=${2}_id listen=${2}_listen
  st_rest "$1" POST config/devices \
    "{\"deviceID\": \"${!id}\", \"name\": \"$2\", \"addresses\": [\"tcp://127.0.0.1:${!listen}\"]}"
}

# st_share NAME FOLDER PATH OTHER: NAME shares FOLDER, kept at PATH, with device OTHER;
# changes are seen by the watcher within a second and by a rescan every two, and no conflict
# copy is ever removed.
st_share() {
  local own=${1}_id other=${4}_id
  st_rest "$1" POST config/folders "{\"id\": \"$2\", \"label\": \"$2\", \"path\": \"$3\",
    \"type\": \"sendreceive\", \"rescanIntervalS\": 2, \"fsWatcherEnabled\": true,
    \"fsWatcherDelayS\": 1, \"maxConflicts\": -1,
    \"devices\": [{\"deviceID\": \"${!own}\"}, {\"deviceID\": \"${!other}\"}]}"
}

# st_connected NAME OTHER: NAME has a connection to OTHER.
st_connected() {
  local id=${2}_id
  st_rest "$1" GET system/connections | python3 -c '
import json, sys
sys.exit(0 if json.load(sys.stdin)["connections"].get(sys.argv[1], {}).get("connected") else 1)
' "${!id}"
}

# st_in_step NAME FOLDER OTHER: NAME's FOLDER is idle, needs nothing, and NAME knows OTHER to
# need nothing either.
st_in_step() {
  local id=${3}_id status completion
  status=$(st_rest "$1" GET "db/status?folder=$2") || return 1
  completion=$(st_rest "$1" GET "db/completion?folder=$2&device=${!id}") || return 1
  [ "$(json state <<<"$status")" == idle ] && [ "$(json needTotalItems <<<"$status")" == 0 ] &&
    [ "$(json needItems <<<"$completion")" == 0 ]
}

# st_scan NAME FOLDER: NAME looks at FOLDER now rather than at its next rescan.
st_scan() { st_rest "$1" POST "db/scan?folder=$2" >/dev/null; }
