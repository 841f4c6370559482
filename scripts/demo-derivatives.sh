# shellcheck shell=bash disable=SC2154
# The demo's derivatives step, sourced by scripts/demo once the market watch
# is open (its variables $log, and its functions snapshot, with "drive" the
# window driver on kdp).
#
# Shift+F3's command (2963) shows "Derivative Open Interest (OI)" with the
# older host's open interest download (picture derivatives-1-open-interest);
# Ctrl+Shift+F4's (7225) shows "Derivative Chain" of the first underlying in
# its moneyness colours (derivatives-2-chain); "Option C&alculator" on its
# first call row loads that call into "Option Calculator"
# (derivatives-3-calculator).

derivatives_step() {
  local oi="Derivative Open Interest (OI)" chain="Derivative Chain" calculator="Option Calculator"
  "${drive[@]}" --class NARVWndClass command "" 2963 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$oi" 2962 >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    [ "$("${drive[@]}" rows "$oi" 2962 2>/dev/null | grep -c .)" -gt 0 ] && break
    sleep 0.1
  done
  snapshot derivatives-1-open-interest
  market="${market:-}; open interest: $("${drive[@]}" rows "$oi" 2962 2>/dev/null | grep -c . || true) contract(s)"
  "${drive[@]}" close "$oi" >>"$log/drive.out" 2>&1 || true
  "${drive[@]}" --class NARVWndClass command "" 7225 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$chain" 1964 >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    [ "$("${drive[@]}" rows "$chain" 1964 2>/dev/null | grep -c .)" -gt 0 ] && break
    sleep 0.1
  done
  snapshot derivatives-2-chain
  market="${market:-}; derivative chain: $("${drive[@]}" rows "$chain" 1964 2>/dev/null | grep -c . || true) option row(s)"
  "${drive[@]}" select-row "$chain" 1964 0 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" press "$chain" 2027 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$calculator" 2020 >>"$log/drive.out" 2>&1 || return 1
  sleep 0.5
  snapshot derivatives-3-calculator
  market="${market:-}; option calculator: \"$("${drive[@]}" text "$calculator" 2033 2>/dev/null)\""
  "${drive[@]}" close "$calculator" >>"$log/drive.out" 2>&1 || true
  "${drive[@]}" close "$chain" >>"$log/drive.out" 2>&1 || true
}
