# shellcheck shell=bash disable=SC2154
# The demo's capital caution step, sourced by scripts/demo (its variables
# $log, "drive" the window driver on kdp, "ask" the exchange's commands, and
# its function snapshot).
#
# The exchange's live capital notice for the trader's derivatives session
# (`capital DER 8500 0 0 1`: 85 %) opens the caution box (CAPITAL708090,
# captioned by the segment's alert, "Derivatives Collateral Alert") for the
# 80-90 % band: picture capital-1-caution; its OK (1982) closes it.

capital_step() {
  local caution="Derivatives Collateral Alert"
  "${ask[@]}" capital DER 8500 0 0 1 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$caution" 1982 >>"$log/drive.out" 2>&1 || return 1
  snapshot capital-1-caution
  "${drive[@]}" press "$caution" 1982 >>"$log/drive.out" 2>&1 || true
}
