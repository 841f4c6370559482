# shellcheck shell=bash disable=SC2154
# The demo's trades step, sourced by scripts/demo once the fast order entry's
# sell has filled (its variables $log and its functions snapshot, with "drive"
# the window driver on kdp): "Saudas" (toolbar command 1418) lists the day's
# trades, the newest on top, and the trades ticker strip above the ticker
# shows the last two (picture trades-1-window).

trades_step() {
  local trades="Saudas"
  "${drive[@]}" --class NARVWndClass command "" 1418 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$trades" 2998 >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 50); do
    [ "$("${drive[@]}" rows "$trades" 2998 2>/dev/null | grep -c .)" -gt 0 ] && break
    sleep 0.1
  done
  snapshot trades-1-window
  market="${market:-}; trades: $("${drive[@]}" rows "$trades" 2998 2>/dev/null | grep -c . || true) row(s)"
}
