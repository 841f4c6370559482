# shellcheck shell=bash disable=SC2154
# The demo's trade rectification step, sourced by scripts/demo once trades
# are booked (its variables $log and its functions snapshot, with "drive"
# the window driver on kdp): "Saudas" (1418) and its "&Batch Upload" (8032)
# open "Batch upload": picture rectification-1-batch.

rectification_step() {
  local trades="Saudas" batch="Batch upload"
  if ! "${drive[@]}" wait-window "$trades" 2998 >>"$log/drive.out" 2>&1; then
    "${drive[@]}" --class NARVWndClass command "" 1418 >>"$log/drive.out" 2>&1 &&
      "${drive[@]}" wait-window "$trades" 2998 >>"$log/drive.out" 2>&1 || return 1
  fi
  "${drive[@]}" command "$trades" 8032 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$batch" 8040 >>"$log/drive.out" 2>&1 || return 1
  sleep 1
  snapshot rectification-1-batch
  "${drive[@]}" close "$batch" >>"$log/drive.out" 2>&1 || true
}
