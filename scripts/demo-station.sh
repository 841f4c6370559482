# shellcheck shell=bash disable=SC2154,SC2034
# A further station of the demo on the same exchange and feed, sourced by the
# station scripts (scripts/demo-admin.sh, scripts/demo-collateral.sh) that
# scripts/demo sources (off screen only; its variables $build_dir, $log,
# $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# One station at a time: station_begin names it, station_stage stages its
# installation (build/demo-NAME) for member 1001 and its trader (and the
# stager's further options in $station_stage_extra),
# station_launch starts its kdp in its own namespace (NAMESPACE-NAME) with
# the boxes script $station_log/boxes.script and logs on through the log-on
# box ("System Access", the password from standard input), station_ready
# says whether the session became ready, station_finish says how it went and
# ends it (station_end). Its logs, pictures and dumps are under $log/NAME;
# its pictures go to $shots as NAME-*.

# station_begin NAME TRADER WHOSE TITLE: the station's folders and names
# ("administrator's" in its messages, "administrator 200" in its outcome).
station_begin() {
  station_name=$1
  station_trader=$2
  station_whose=$3
  station_title=$4
  station_folder="$build_dir/demo-$1"
  station_log="$log/$1"
  station_ns="${KDP_NAMESPACE}-$1"
  station_inspect="$station_log/inspect"
  station_raw="$station_log/shots"
  station_kdp=""
  station_outcome=""
  station_stage_extra=()
}

# The window driver on the station's kdp (its output on stdout, its
# complaints in the station's log).
station_drive() {
  "$build_dir/testing/driver/kdp-drive" --namespace "$station_ns" --pid "$station_kdp" --inspect "$station_inspect" \
    --timeout-ms 20000 "$@" 2>>"$station_log/drive.out"
}

# Waits (bounded) until the text of WINDOW's control ID matches the pattern.
station_wait_text() {
  for _ in $(seq 1 200); do
    station_drive text "$1" "$2" | grep -q -- "$3" && return 0
    sleep 0.1
  done
  echo "no text like \"$3\" in \"$1\" $2: \"$(station_drive text "$1" "$2")\"" >>"$station_log/drive.out"
  return 1
}

# Waits (bounded) until list ID of WINDOW shows at least N rows.
station_wait_rows() {
  for _ in $(seq 1 100); do
    [ "$(station_drive rows "$1" "$2" | grep -c .)" -ge "$3" ] && return 0
    sleep 0.2
  done
  echo "fewer than $3 rows in \"$1\" $2" >>"$station_log/drive.out"
  return 1
}

# The demo's snapshot on the station's kdp: the pictures go to $shots as NAME-PICTURE-*.
station_shot() {
  kdp="$station_kdp" inspect="$station_inspect" raw="$station_raw" log="$station_log" snapshot "$station_name-$1"
}

# Waits (at most N tenths of a second) for a line in the kdp's log; false
# when kdp ended or the time ran out.
station_wait_log() {
  for _ in $(seq 1 "$2"); do
    grep -q "$1" "$station_log/kdp.log" 2>/dev/null && return 0
    kill -0 "$station_kdp" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Stages the installation afresh, with empty logs.
station_stage() {
  rm -rf "$station_folder" "$station_log"
  mkdir -p "$station_log" "$station_inspect" "$station_raw"
  "$build_dir/testing/stager/kdp-stage" "$station_folder" --demo --eq-port 5101 --der-port 5102 --cur-port 5103 \
    --map-port 5120 --zub-port 5121 --member 1001 --trader "$station_trader" "${station_stage_extra[@]}" \
    >"$station_log/stage.out" 2>&1 ||
    { echo "demo: the $station_whose staging failed (see $station_log/stage.out)"; return 1; }
}

# Starts the station's kdp and logs on; waits (bounded) for its session.
# Sets $station_kdp.
station_launch() {
  (
    cd "$station_folder" || exit 1
    # shellcheck disable=SC1091
    source ./stage.env
    KDP_NAMESPACE="$station_ns" KDP_DISPLAY=offscreen QT_QPA_PLATFORM=offscreen KDP_SCREENSHOT_DIR="$station_raw" \
      KDP_INSPECT="$station_inspect" KDP_MSGBOX_SCRIPT="$station_log/boxes.script" \
      KDP_MSGBOX_LOG="$station_log/boxes.log" KDP_GAQD_LATENCY_PEER=127.0.0.1:5121 exec ./kdp ./Narv.ini
  ) 2>"$station_log/kdp.log" &
  station_kdp=$!
  pids+=("$station_kdp")
  station_wait_log "start-up complete" $((wait_seconds * 10))
  # The password and "Logi&n"; again (three times at most) when the box
  # is still there to take them after a third of the wait.
  local box="System Access" attempt
  for attempt in 1 2 3; do
    { station_drive wait-window "$box" 154 &&
      printf '%s\n' "Kdp@2026" | station_drive set-text "$box" 153 - &&
      station_drive press "$box" 154; } || { echo "demo: the $station_whose log-on box did not take the password"; break; }
    station_wait_log "session ready" $((wait_seconds * 10 / 3)) && break
    kill -0 "$station_kdp" 2>/dev/null || break
    if [ "$(station_drive visible "$box" 154)" != 1 ] || [ "$(station_drive enabled "$box" 154)" != 1 ]; then break; fi
    echo "the log-on box is still there after attempt $attempt" >>"$station_log/drive.out"
  done
  # A log-on on its way (the box no longer takes input) gets the whole wait.
  station_wait_log "session ready" $((wait_seconds * 10)) || true
}

# True when the session became ready (its line starts $station_outcome);
# otherwise a dump of the screen and the reason.
station_ready() {
  if ! grep -q "session ready" "$station_log/kdp.log"; then
    station_drive dump >"$station_log/logon.dump" || true
    echo "demo: the $station_whose session did not become ready (see $station_log/kdp.log, logon.dump)"
    return 1
  fi
  station_outcome="$station_title: $(grep -o 'session ready[^)]*)' "$station_log/kdp.log" | head -1)"
}

# Ends the station's kdp (bounded), then whatever of its companions is left
# (bounded too).
station_end() {
  [ -n "${station_kdp:-}" ] || return 0
  kill "$station_kdp" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$station_kdp" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$station_kdp" 2>/dev/null || true
  local companions=() pid alive
  mapfile -t companions < <(sed -n 's/.*started .* (process \([0-9]*\)).*/\1/p' "$station_log/kdp.log" 2>/dev/null)
  for pid in "${companions[@]}"; do kill "$pid" 2>/dev/null || true; done
  # They end on the signal: a bounded wait until none is left.
  for _ in $(seq 1 100); do
    alive=0
    for pid in "${companions[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 1 ] || break
    sleep 0.1
  done
}

# Says the station's outcome, ends it and names the steps that did not
# finish (false when there are some).
station_finish() {
  [ -z "$station_outcome" ] || echo "demo: $station_outcome"
  station_end
  [ -z "$1" ] || { echo "demo: the $station_whose steps that did not finish:$1 (see $station_log)"; return 1; }
}
