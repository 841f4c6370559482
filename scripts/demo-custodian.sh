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
#
# Then the broker's side (sixaseven_step): a station of the sample trader 101
# (user category 0), whose 1438 opens "6A / 7A Entry"; it downloads the same
# member's records, shows the confirmed ones in "6A/7A NON UPDATABLE
# RECORDS" (1076) and, in its batch tab, loads a ".UID" of three lines whose
# third is refused.
# Pictures:
#   sixaseven-1-entry          tab 0 with the updatable records ("Download Successful !!")
#   sixaseven-2-nonupdatable   the non-updatable view
#   sixaseven-3-batch          tab 1, empty
#   sixaseven-4-batch-loaded   tab 1 with the two loaded records and "6A7A - Load File Errors"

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

sixaseven_window="6A / 7A Entry"

sixaseven_start() {
  station_stage || return 1
  sixaseven_uid="$station_log/BATCH.UID"
  printf '%s\r\n' "2001|B|10|500102|100000|2026-12-14|B|BCL1|BCN1|0" \
    "2002|S|20|500102|200000|2026-12-14|H|BCL2|BCN2|1" "2001|B|0|500102|400000|2026-12-14|B|BCL3|BCN3|0" \
    >"$sixaseven_uid"
  cat >"$station_log/boxes.script" <<EOF
"! Warning !" "Connection to * failed.*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
open "*" -> "$sixaseven_uid"
EOF
  station_launch
  station_ready
}

sixaseven_entry() {
  local w="$sixaseven_window"
  station_drive --class NARVWndClass command "" 1438 && station_wait_text "$w" 909 "Download Successful !!" || return 1
  station_shot 1-entry
  station_drive press "$w" 1076 && station_drive wait-window "6A/7A NON UPDATABLE RECORDS" 39 || return 1
  station_shot 2-nonupdatable
  station_outcome="$station_outcome; \"$w\" downloaded, the non-updatable view open"
}

sixaseven_batch() {
  local w="$sixaseven_window"
  station_drive choose "$w" 2636 1 || return 1
  for _ in $(seq 1 100); do [ "$(station_drive visible "$w" 1005)" = 1 ] && break; sleep 0.1; done
  station_shot 3-batch
  station_drive press "$w" 1005 && station_wait_text "$w" 909 "1 Bank and 1 PMS 6A7A(s) loaded from file" || return 1
  station_shot 4-batch-loaded
  station_outcome="$station_outcome; batch: $(station_drive text "$w" 909)"
}

sixaseven_step() {
  station_begin sixaseven 101 "6A7A entry" "6A7A entry (trader 101)"
  local failed="" step
  if sixaseven_start; then
    for step in sixaseven_entry sixaseven_batch; do
      "$step" || { failed=" ${step#sixaseven_}"; break; }
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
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
