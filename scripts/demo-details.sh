# shellcheck shell=bash disable=SC2154
# The demo's scrip details step, sourced by scripts/demo once the market
# watch is open (its variables $log, $watch and $reports_pid, and its
# functions snapshot, with "drive" the window driver on kdp).
#
# Enter on the market watch's first row opens the large-font details window
# of that scrip over the moving market (picture details-1-advanced); "<"
# three times folds its panes down to the best five (details-2-folded), ">"
# three times brings them back; "&Statistics" fetches the scrip's hourly
# statistics from the test report server (details-3-statistics); the
# system command 9613 shows the classic view (details-4-classic), and 9614
# goes back to the advanced one.

details_step() {
  local details="Details -- *" stats="Hourly Statistics -- *"
  "${drive[@]}" select-row "$watch" 8036 0 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" key "$watch" 8036 Enter >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$details" 341 >>"$log/drive.out" 2>&1 || return 1
  sleep 1
  snapshot details-1-advanced
  market="${market:-}; scrip details: \"$("${drive[@]}" text "$details" 2>/dev/null)\", LTP \"$("${drive[@]}" text "$details" 339 2>/dev/null)\""
  for _ in 1 2 3; do "${drive[@]}" press "$details" 9647 >>"$log/drive.out" 2>&1 || return 1; done
  sleep 0.5
  snapshot details-2-folded
  for _ in 1 2 3; do "${drive[@]}" press "$details" 9604 >>"$log/drive.out" 2>&1 || return 1; done
  if [ -n "${reports_pid:-}" ] && "${drive[@]}" press "$details" 2612 >>"$log/drive.out" 2>&1; then
    for _ in $(seq 1 100); do
      [ "$("${drive[@]}" rows "$stats" 2615 2>/dev/null | grep -c .)" -gt 0 ] && break
      sleep 0.1
    done
    snapshot details-3-statistics
    market="${market:-}; hourly statistics: $("${drive[@]}" rows "$stats" 2615 2>/dev/null | grep -c . || true) row(s)"
    "${drive[@]}" close "$stats" >>"$log/drive.out" 2>&1 || true
  fi
  "${drive[@]}" command "$details" 9613 >>"$log/drive.out" 2>&1 || return 1
  sleep 0.5
  snapshot details-4-classic
  "${drive[@]}" command "$details" 9614 >>"$log/drive.out" 2>&1 || true
  "${drive[@]}" close "$details" >>"$log/drive.out" 2>&1 || true
}
