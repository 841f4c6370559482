# shellcheck shell=bash disable=SC2154
# The demo's net positions step, sourced by scripts/demo once the fast order
# entry's sell has filled (its variables $build_dir, $log, $shots, $raw,
# $kdp and its functions snapshot, with "drive" the window driver on kdp).
#
# "Net Position - Client Wise" (1424) and "Net Position - Scrip Wise" (1423),
# the client's details (a double click on its row) and the scrip's details
# (a double click on the scrip's row): pictures positions-1-windows; "Square
# &Off" of the client's details presets the order entry (positions-2-preset);
# the order goes at the rate it shows and the exchange fills it by its
# command: the four windows flat (positions-3-after).

positions_step() {
  local client="Net Position - Client Wise" scrip="Net Position - Scrip Wise"
  "${drive[@]}" --class NARVWndClass command "" 1424 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$client" 760 >>"$log/drive.out" 2>&1 || return 1
  "${drive[@]}" --class NARVWndClass command "" 1423 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$scrip" 622 >>"$log/drive.out" 2>&1 || return 1
  # The client-wise rows come with the trade feed; "Refresh" (753) asks again
  # each second until the trade is listed (bounded: ten seconds).
  local try
  for try in $(seq 1 100); do
    [ "$("${drive[@]}" rows "$client" 760 2>/dev/null | grep -c .)" -gt 0 ] && break
    [ $((try % 10)) -eq 0 ] && { "${drive[@]}" press "$client" 753 >>"$log/drive.out" 2>&1 || true; }
    sleep 0.1
  done
  "${drive[@]}" double-click-row "$client" 760 0 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "Net Position Details - *" 620 >>"$log/drive.out" 2>&1 || return 1
  "${drive[@]}" double-click-row "$scrip" 622 0 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "Net Position Details - *" 621 >>"$log/drive.out" 2>&1 || true
  snapshot positions-1-windows
  "${drive[@]}" select-row "Net Position Details - *" 620 0 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" press "Net Position Details - *" 9117 >>"$log/drive.out" 2>&1 || return 1
  sleep 1
  snapshot positions-2-preset
  # The preset lands in the order entry of the mode the trader chose: the
  # normal form sends by "&Limit" (186), the fast one by Enter and the Ctrl
  # that confirms it (the fast order entry step left that mode on).
  if ! "${drive[@]}" press "Order Entry*" 186 >>"$log/drive.out" 2>&1; then
    { "${drive[@]}" key "" 9103 Enter && sleep 0.5 && "${drive[@]}" key "" 9106 Ctrl+F24; } >>"$log/drive.out" 2>&1 ||
      return 1
  fi
  local order=""
  for _ in $(seq 1 50); do
    order=$(sed -n 's/.*-> 10101 status=0 order=\([0-9]*\).*/\1/p' "$log/orders.journal" 2>/dev/null | tail -1)
    [ -n "$order" ] && [ "$order" != "${last:-}" ] && break
    order=""
    sleep 0.1
  done
  [ -z "$order" ] || "${ask[@]}" fill "$order" >>"$log/drive.out" 2>&1 || true
  sleep 1
  "${drive[@]}" press "$client" 753 >>"$log/drive.out" 2>&1 || true
  snapshot positions-3-after
  market="${market:-}; positions: $("${drive[@]}" rows "$client" 760 2>/dev/null | grep -c . || true) client row(s)"
}
