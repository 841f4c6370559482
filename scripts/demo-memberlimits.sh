# shellcheck shell=bash disable=SC2154
# The demo's member limits step, sourced by scripts/demo (its variables
# $log and its functions snapshot, with "drive" the window driver on kdp).
#
# "Trade Limits" (1439) with the sample trader's limits per segment:
# picture memberlimits-1-trade-limits; "&Close" closes it.

member_limits_step() {
  local limits="Trade Limits"
  "${drive[@]}" --class NARVWndClass command "" 1439 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$limits" 262 >>"$log/drive.out" 2>&1 || return 1
  snapshot memberlimits-1-trade-limits
  "${drive[@]}" press "$limits" 75 >>"$log/drive.out" 2>&1 || true
}
