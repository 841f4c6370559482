# shellcheck shell=bash disable=SC2154
# The demo's stop-loss step, sourced by scripts/demo after the trader's other
# steps (its variables $log, $scrip and $ask, and its functions snapshot,
# with "drive" the window driver on kdp).
#
# The toolbar's button 1416 shows "Stoploss": an SL-Limit sell of the order
# entry's equity, triggered far below its last price, is submitted and the
# host's acceptance lists it in the book with its order id and "P"
# (picture stoploss-1-window); the exchange's end of day ("eod") returns the
# held order, and button 1417 shows it in "Returned Stop Loss Orders"
# (picture stoploss-2-returned). It comes last: the end of day returns the
# trader's other orders too.

stoploss_step() {
  local entry="Stop Loss Order Entry*" returned="Returned Stop Loss Orders" rows
  [ -n "${scrip:-}" ] || return 1
  "${drive[@]}" --class NARVWndClass command "" 1416 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$entry" 9085 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9070 S >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9071 "$scrip" >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9072 10 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9073 10 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9074 1.00 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9075 0.95 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" set-text "$entry" 9076 CL01 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" press "$entry" 9080 >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    [ "$("${drive[@]}" rows "$entry" 9085 2>/dev/null | grep -c 'P')" -gt 0 ] && break
    sleep 0.1
  done
  snapshot stoploss-1-window
  rows=$("${drive[@]}" rows "$entry" 9085 2>/dev/null | grep -c . || true)
  market="${market:-}; stop-loss book: $rows row(s), \"$("${drive[@]}" text "$entry" 9081 2>/dev/null)\""
  [ "$rows" -gt 0 ] || return 1
  "${ask[@]}" eod 1001 101 EQ >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" --class NARVWndClass command "" 1417 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$returned" 8000 >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    [ "$("${drive[@]}" rows "$returned" 8000 2>/dev/null | grep -c .)" -gt 0 ] && break
    sleep 0.1
  done
  snapshot stoploss-2-returned
  market="${market:-}; returned stop-loss orders: $("${drive[@]}" rows "$returned" 8000 2>/dev/null | grep -c . || true) row(s)"
}
