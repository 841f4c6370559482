# shellcheck shell=bash disable=SC2154
# The demo's user registration station, sourced by scripts/demo (off screen
# only; its variables $build_dir, $log, $shots, $pids, $wait_seconds,
# KDP_NAMESPACE and its function snapshot).
#
# An installation (build/demo-registration) staged for the sample trader 101
# of member 1001 on the exchange's older host. Shift+F4 opens "KDP/GAQ User
# Registration"; "&Download" lists the member's registrations; the first
# one, selected, shows in the form; "De&lete" opens the deletion box, which
# is closed again without deleting.
# Pictures:
#   registration-1-list      the downloaded registrations, the first in the form
#   registration-2-deletion  "KDP/GAQ User Registration Deletion" with that registration
# The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

registration_window="KDP/GAQ User Registration"

registration_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'EOF2'
"! Warning !" "Connection to * failed.*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
EOF2
  station_launch
  station_ready
}

registration_list() {
  local w="$registration_window"
  station_drive --class NARVWndClass key "" Shift+F4 && station_drive wait-window "$w" 1728 || return 1
  station_drive press "$w" 1728 && station_wait_text "$w" 1739 "Records Downloaded" || return 1
  station_outcome="$station_outcome; registrations: $(station_drive text "$w" 1739)"
  station_drive select-row "$w" 1733 0 || return 1
  station_shot 1-list
}

registration_deletion() {
  local box="KDP/GAQ User Registration Deletion"
  station_drive press "$registration_window" 7003 && station_drive wait-window "$box" 7007 || return 1
  station_shot 2-deletion
  station_drive press "$box" 7004 || return 1
  station_outcome="$station_outcome; \"$box\" opened and closed"
}

registration_step() {
  station_begin registration 101 "registration" "registration (trader 101)"
  local failed="" step
  if registration_start; then
    for step in registration_list registration_deletion; do
      "$step" || { failed=" ${step#registration_}"; break; }
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
}
