# shellcheck shell=bash disable=SC2154
# The demo's scrip-wise limits step, sourced by scripts/demo (its variables
# $log and its functions snapshot, with "drive" the window driver on kdp).
#
# "Trade Limits" (1439) -> "&Advanced" (471): "GroupWise Limits" with the
# sample trader's own scrip-wise limits and his groups' remaining values:
# picture scripwise-1-group-limits; "&Close" closes both windows.

scrip_wise_step() {
  local limits="Trade Limits" groups="GroupWise Limits"
  "${drive[@]}" --class NARVWndClass command "" 1439 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$limits" 471 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" press "$limits" 471 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$groups" 2582 >>"$log/drive.out" 2>&1 || return 1
  snapshot scripwise-1-group-limits
  "${drive[@]}" press "$groups" 75 >>"$log/drive.out" 2>&1 || true
  "${drive[@]}" press "$limits" 75 >>"$log/drive.out" 2>&1 || true
}
