# shellcheck shell=bash disable=SC2154
# The demo's batch order step, sourced by scripts/demo after the trader's
# other steps (its variables $log, $scrip and the functions snapshot, with
# "drive" the window driver on kdp).
#
# Shift+F2's command (1419) shows "Batch Submission - Orders": two fast entry
# lines of the order entry's equity (a buy and a sell, far from the market so
# that they rest) add two rows (picture batch-1-window); "Select A&ll" and
# "&Submit" send them one at a time and the window says how many the host
# took (picture batch-2-submitted).

batch_step() {
  local batch="Batch Submission - Orders*" rows line reply
  [ -n "${scrip:-}" ] || return 1
  "${drive[@]}" --class NARVWndClass command "" 1419 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$batch" 64 >>"$log/drive.out" 2>&1 || return 1
  for line in "B 10 10 $scrip 1.00 CL01 L" "S 10 10 $scrip 99999.00 CL01 L"; do
    { "${drive[@]}" set-text "$batch" 64 "$line" && "${drive[@]}" click "$batch" 64 &&
      "${drive[@]}" key "$batch" 64 Enter; } >>"$log/drive.out" 2>&1 || return 1
    sleep 0.3
  done
  for _ in $(seq 1 50); do
    [ "$("${drive[@]}" rows "$batch" 2967 2>/dev/null | grep -c .)" -ge 2 ] && break
    sleep 0.1
  done
  snapshot batch-1-window
  rows=$("${drive[@]}" rows "$batch" 2967 2>/dev/null | grep -c . || true)
  [ "$rows" -ge 1 ] || return 1
  { "${drive[@]}" press "$batch" 421 && "${drive[@]}" press "$batch" 422; } >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    reply=$("${drive[@]}" text "$batch" 388 2>/dev/null || true)
    case "$reply" in *"order(s) submitted"*) break ;; esac
    sleep 0.1
  done
  snapshot batch-2-submitted
  market="${market:-}; batch orders: $rows row(s), \"$reply\""
}
