# shellcheck shell=bash disable=SC2154
# The demo's clearing-house station, sourced by scripts/demo (off screen
# only, after the deliveries user's station; its variables $build_dir, $log,
# $shots, $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# An installation (build/demo-clearing) staged for trader 160 of member 1001,
# whom the exchange's older host logs on with user category 10. The main
# window's 2221 opens "OPTIONS": "&ENTRY" opens "Clearing House Entry" (a
# trade typed on "Single Entry", then "Batch Entry" with two fast-entry lines,
# the host refusing the second by the exchange's control), "&VIEW" opens
# "CH  View"; the main window's 1431 opens "Demat Breakup",
# and a double click on its first scrip its detail window.
# Pictures:
#   clearing-1-entry    "Clearing House Entry" after the single trade's answer
#   clearing-2-batch    its "Batch Entry" tab after the submission of two
#                       fast-entry trades: the one the host refused stays
#                       listed, its reply shown while the right button is
#                       held on it
#   clearing-3-view     "CH  View" with the trades of the settlement downloaded
#   clearing-4-demat    "Demat Breakup" with the broker's scrips
#   clearing-5-detail   the first scrip's "Demat Details -- " window
# The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

clearing_entry_window="Clearing House Entry"

clearing_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'EOF2'
menu "*" -> "&ENTRY" once
menu "*" -> "&VIEW"
"! Warning !" "Connection to * failed.*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
EOF2
  station_launch
  station_ready
}

clearing_entry() {
  local w="$clearing_entry_window"
  station_drive --class NARVWndClass command "" 2221 && station_drive wait-window "$w" 1006 || return 1
  station_drive set-text "$w" 2284 1001 && station_drive set-text "$w" 2285 245 &&
    station_drive set-text "$w" 2287 500102 && station_drive set-text "$w" 2288 100 &&
    station_drive set-text "$w" 2289 CL1 && station_drive press "$w" 1006 || return 1
  station_wait_text "$w" 909 "Transaction Successful" || return 1
  station_shot 1-entry
  station_outcome="$station_outcome; single entry: $(station_drive text "$w" 909)"
}

clearing_batch() {
  local w="$clearing_entry_window" line rows=0
  station_drive choose "$w" 2298 1 && station_drive wait-window "$w" 2296 || return 1
  for line in "1001 245 500102 -50 CL2" "1001 245 500103 300 CL4"; do
    station_drive set-text "$w" 2296 "$line" && station_drive click "$w" 2296 &&
      station_drive key "$w" 2296 Enter || return 1
    rows=$((rows + 1))
    station_wait_rows "$w" 2297 "$rows" || return 1
  done
  "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" \
    zub clearing-refuse 500103 Scrip Not In Settlement >>"$station_log/drive.out" 2>&1 || return 1
  station_drive press "$w" 2304 && station_drive press "$w" 2308 || return 1
  station_wait_text "$w" 77 "Trade(s) submitted" || return 1
  local submitted
  submitted=$(station_drive text "$w" 77)
  # The refused trade, selected, shows the host's text while the right button is held on it.
  station_drive select-row "$w" 2297 0 && station_drive right-press "$w" 2297 0 || return 1
  station_wait_text "$w" 2311 "Scrip Not In Settlement" || return 1
  station_shot 2-batch
  station_drive right-release "$w" 2297 0 || return 1
  station_outcome="$station_outcome; batch: $submitted, $(station_drive rows "$w" 2297 | grep -c .) refused"
}

clearing_view() {
  local w="CH  View"
  station_drive --class NARVWndClass command "" 2221 && station_drive wait-window "$w" 2243 || return 1
  station_drive set-text "$w" 2230 245 && station_drive press "$w" 2243 || return 1
  station_wait_text "$w" 2249 "Download" || return 1
  station_shot 3-view
  station_outcome="$station_outcome; view: $(station_drive text "$w" 2249)"
}

clearing_demat() {
  local w="Demat Breakup"
  station_drive --class NARVWndClass command "" 1431 && station_drive wait-window "$w" 1370 || return 1
  station_wait_rows "$w" 1370 3 || return 1
  station_shot 4-demat
  station_drive double-click-row "$w" 1370 0 && station_drive wait-window "Demat Details -- *" 1372 || return 1
  station_shot 5-detail
  station_outcome="$station_outcome; demat: $(station_drive rows "$w" 1370 | grep -c .) scrip(s)"
}

clearing_step() {
  station_begin clearing 160 "clearing house's" "clearing house user 160"
  local failed="" step
  if clearing_start; then
    for step in clearing_entry clearing_batch clearing_view clearing_demat; do
      "$step" || { failed=" ${step#clearing_}"; break; }
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
}
