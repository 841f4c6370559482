# shellcheck shell=bash disable=SC2154
# The demo's basket step, sourced by scripts/demo (its variables $log and its
# functions snapshot, with "drive" the window driver on kdp).
#
# F10 loads the system baskets and opens "PROFILE YOUR BASKETS": all scrips
# of the first basket profiled, saved as "MYBKT1" (picture baskets-1-profile).
# F11 opens "Basket Entry" (picture baskets-2-entry); a buy of enough units to
# pass 50,000 rupees, protection 2.50, client C001, Add: the exchange's journal
# takes the basket's protected market orders one after the other and the
# older host's notices reach the window (picture baskets-3-sent).

baskets_wait_text() {
  for _ in $(seq 1 100); do
    "${drive[@]}" text "$1" "$2" 2>/dev/null | grep -q -- "$3" && return 0
    sleep 0.1
  done
  echo "demo: no text like \"$3\" in \"$1\" $2: \"$("${drive[@]}" text "$1" "$2" 2>/dev/null)\"" >>"$log/drive.out"
  return 1
}

baskets_step() {
  local profile="PROFILE YOUR BASKETS" entry="Basket Entry" before unit units
  { "${drive[@]}" --class NARVWndClass key "" F10 && "${drive[@]}" wait-window "$profile" 2572 &&
    "${drive[@]}" press "$profile" 421 && "${drive[@]}" press "$profile" 2574; } >>"$log/drive.out" 2>&1 || return 1
  baskets_wait_text "$profile" 1757 "100.00" || return 1
  { "${drive[@]}" set-text "$profile" 2579 MYBKT1 && "${drive[@]}" press "$profile" 2577; } >>"$log/drive.out" 2>&1 || return 1
  baskets_wait_text "$profile" 909 "a new basket created successfully" || return 1
  snapshot baskets-1-profile
  "${drive[@]}" press "$profile" 75 >>"$log/drive.out" 2>&1 || true

  { "${drive[@]}" --class NARVWndClass key "" F11 && "${drive[@]}" wait-window "$entry" 2539; } >>"$log/drive.out" 2>&1 ||
    return 1
  baskets_wait_text "$entry" 2536 "1.00" || return 1
  snapshot baskets-2-entry
  unit=$("${drive[@]}" text "$entry" 2533 2>/dev/null || echo 0)
  units=$(awk -v u="$unit" 'BEGIN { if (u + 0 <= 0) print 0; else print int(50000 / u) + 1 }')
  [ "$units" -gt 0 ] || { echo "demo: the basket has no value (\"$unit\")" >>"$log/drive.out"; return 1; }
  before=$(grep -c . "$log/orders.journal" 2>/dev/null || echo 0)
  { "${drive[@]}" press "$entry" 2534 && "${drive[@]}" click "$entry" 2536 &&
    "${drive[@]}" set-text "$entry" 2536 "$units" && "${drive[@]}" click "$entry" 2537 &&
    "${drive[@]}" set-text "$entry" 2537 2.50 && "${drive[@]}" set-text "$entry" 2548 C001 &&
    "${drive[@]}" press "$entry" 2541; } >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    [ "$(grep -c . "$log/orders.journal" 2>/dev/null || echo 0)" -gt $((before + 1)) ] && break
    sleep 0.1
  done
  baskets_wait_text "$entry" 2565 "Order Accepted" || true
  snapshot baskets-3-sent
  market="${market:-}; basket of $units unit(s): $(($(grep -c . "$log/orders.journal" 2>/dev/null || echo 0) - before)) scrip order(s)"
}
