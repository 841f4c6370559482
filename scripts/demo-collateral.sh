# shellcheck shell=bash disable=SC2154
# The demo's collateral operator station, sourced by scripts/demo (off screen
# only, after the administrator's station; its variables $build_dir, $log,
# $shots, $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# A third installation (build/demo-collateral) staged for trader 150 of
# member 1001, whom the exchange's older host logs on as a collateral
# operator (user category 15); its own namespace, its kdp on the same
# exchange and feed, the password through the log-on box
# (scripts/demo-station.sh). "Collateral Addition" (the main window's 1444),
# member 1001 chosen, 12.5 typed twice.
# Pictures:
#   collateral-1-amounts    the amounts typed and the words shown ("Twelve"
#                           rupees, "Fifty" paise)
#   collateral-2-submitted  after Submit: "Collateral Addition Successful"
# Then Save, once the installation has its "Export/EXPORT" folder, writes the
# day's report (COLLddmmyy.cpd) there. The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

collateral_window="Collateral Addition"

# Stages the installation, starts its kdp and logs on. Sets $station_kdp.
collateral_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'EOF'
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
EOF
  station_launch
  station_ready
}

# The window, member 1001, the amount twice and its words.
collateral_amounts() {
  local w="$collateral_window"
  station_drive --class NARVWndClass command "" 1444 && station_drive wait-window "$w" 262 &&
    station_drive choose "$w" 262 1 && station_wait_text "$w" 1451 "KUDRIN MEMBER 1001" &&
    station_drive set-text "$w" 1446 12.5 && station_drive set-text "$w" 1452 12.5 &&
    station_wait_text "$w" 1453 "Twelve" && station_wait_text "$w" 1454 "Fifty" || return 1
  station_shot 1-amounts
  station_outcome="$station_outcome; 12.5 in words: \"$(station_drive text "$w" 1453)\" \"$(station_drive text "$w" 1454)\""
}

# Submit and the exchange's answer.
collateral_submit() {
  local w="$collateral_window"
  station_drive press "$w" 1445 && station_wait_text "$w" 1448 "Collateral Addition Successful" || return 1
  station_shot 2-submitted
  station_outcome="$station_outcome; submit: \"$(station_drive text "$w" 1448)\""
}

# Save into the export folder: the day's report.
collateral_save() {
  local folder="$station_folder/Export/EXPORT" report=""
  mkdir -p "$folder" && station_drive press "$collateral_window" 1449 || return 1
  for _ in $(seq 1 100); do
    report=$(compgen -G "$folder/COLL*.cpd" | head -1)
    [ -n "$report" ] && grep -q "Saved in " "$station_log/boxes.log" 2>/dev/null && break
    sleep 0.1
  done
  [ -n "$report" ] || { echo "Save wrote no report in $folder" >>"$station_log/drive.out"; return 1; }
  cp "$report" "$station_log/"
  station_outcome="$station_outcome; saved $(basename "$report"), $(grep -c '^[0-9]' "$report") record line(s)"
}

collateral_step() {
  station_begin collateral 150 "collateral operator's" "collateral operator 150"
  local failed="" step
  if collateral_start; then
    # Each step needs the one before.
    for step in collateral_amounts collateral_submit collateral_save; do
      "$step" || { failed=" ${step#collateral_}"; break; }
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
}
