# shellcheck shell=bash disable=SC2154
# The demo's deliveries station, sourced by scripts/demo (off screen only,
# after the custodian's station; its variables $build_dir, $log, $shots,
# $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# An installation (build/demo-deliveries) staged for trader 000 of member
# 1001, whom the exchange's older host logs on with user category 5, for
# which "SD Trades" (the main window's 2221) is on. The older host holds
# three delivery records of an equity (`zub delivery`); "&View Deliveries"
# of every settlement and scrip lists them, "S&ort by Sett No" orders them.
# Picture:
#   deliveries-1-view   "   Deliveries Details View" with the three records
#                       ("Download Successful.")
# The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

deliveries_window="   Deliveries Details View"

deliveries_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'EOF'
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
EOF
  station_launch
  station_ready
}

# Three records seeded out of order, downloaded and sorted.
deliveries_view() {
  local w="$deliveries_window" master code line
  master=$(compgen -G "$station_folder/Master files/SCRIP_*.TXT" | tail -1)
  code=$(awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) { print $1; exit }' "$master")
  [ -n "$code" ] || { echo "the master has no equity of group A" >>"$station_log/drive.out"; return 1; }
  for line in "$code 12 40 CLD1" "$((code + 1)) 11 25 CLD2" "$code 11 10 CLD3"; do
    # shellcheck disable=SC2086
    "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" zub delivery $line \
      >>"$station_log/drive.out" 2>&1 || return 1
  done
  station_drive --class NARVWndClass command "" 2221 && station_drive wait-window "$w" 2243 &&
    station_drive press "$w" 2243 && station_wait_text "$w" 77 "Download Successful." || return 1
  station_wait_text "$w" 2226 "3" || true
  station_drive press "$w" 2313 || true
  sleep 0.5
  station_shot 1-view
  station_outcome="$station_outcome; deliveries: $(station_drive rows "$w" 2229 | grep -c .) record(s)"
}

deliveries_step() {
  station_begin deliveries 000 "deliveries user's" "deliveries user 000"
  local failed=""
  if deliveries_start; then
    deliveries_view || failed=" view"
  else
    failed=" start"
  fi
  station_finish "$failed"
}
