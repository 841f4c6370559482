# shellcheck shell=bash disable=SC2154
# The demo's custodian station, sourced by scripts/demo (off screen only,
# after the collateral operator's station; its variables $build_dir, $log,
# $shots, $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# An installation (build/demo-custodian) staged for trader 155 of member
# 1001, whom the exchange's older host logs on as a custodian (user category
# 5). "6A7A AUTHORIZATION" (the main window's 1438) downloads the sample
# 6A7A records; "&Batch Load" opens "Batch Confirmation".
# Pictures:
#   custodian-1-authorisation  the downloaded records ("Download Successful !!")
#   custodian-2-batch          the batch confirmation window
# The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

custodian_window="6A7A AUTHORIZATION"

custodian_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'EOF'
"! Warning !" "Connection to * failed.*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
EOF
  station_launch
  station_ready
}

custodian_download() {
  local w="$custodian_window"
  station_drive --class NARVWndClass command "" 1438 && station_wait_text "$w" 909 "Download Successful !!" || return 1
  station_shot 1-authorisation
  station_outcome="$station_outcome; downloaded: $(station_drive text "$w" 2702) record(s)"
}

custodian_batch() {
  station_drive press "$custodian_window" 2734 && station_drive wait-window "Batch Confirmation" 2732 || return 1
  station_shot 2-batch
  station_outcome="$station_outcome; \"Batch Confirmation\" open"
}

custodian_step() {
  station_begin custodian 155 "custodian's" "custodian 155"
  local failed="" step
  if custodian_start; then
    for step in custodian_download custodian_batch; do
      "$step" || { failed=" ${step#custodian_}"; break; }
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
}
