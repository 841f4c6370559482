# shellcheck shell=bash disable=SC2154
# The demo's auction step, sourced by scripts/demo after the trader's other
# steps (its variables $build_dir, $log, and its functions snapshot, with
# "drive" the window driver on kdp and "ask" the exchange's commands).
#
# The session keeps the auction's windows off until the market watch's
# market combo (8103) picks "Auction": kdp connects to the exchange's auction
# host (--demo: 5120), downloads its scrips and lists them. Then:
#   auction-1-offer-entry   "Offer Entry" (1432), an offer of 100 at 100.00
#                           for client CL01 accepted ("Offer Accepted")
#   auction-2-pending       "Pending Auction Offers" (1433) listing it with the
#                           host's offer id, after two fills of 30 and 20
#   auction-3-trades        "Auction Trade View" (9033) listing both fills
#   auction-4-batch         "Auction Batch Offer Entry" (1434) with a
#                           three-line offers file loaded, one line bad
#                           ("OFFER - LOAD FILE ERRORS" counts it)
#   auction-5-details       the offer entry's Refresh: the details window
#                           ("Auc Det - ...") with the host's market picture
# The offers file is $log/offers.OFF (the boxes script answers "LOAD FILE"
# with it).

auction_step() {
  local entry="Offer Entry : *" pending="Pending Auction Offers*" trades="Auction Trade View"
  local batch="Auction Batch Offer Entry*" summary="OFFER - LOAD FILE ERRORS" details="Auc Det - *"
  local offer="" quantity told
  # The market watch's caption is set again as the log-on settles: the choice is tried until it takes.
  "${drive[@]}" --class NARVWndClass command "" 1405 >>"$log/drive.out" 2>&1 || true
  for _ in $(seq 1 50); do
    "${drive[@]}" choose "Advance Touchline -- MW # 1*" 8103 1 >>"$log/drive.out" 2>&1 && break
    sleep 0.2
  done
  "${drive[@]}" --timeout-ms 30000 wait-window "Advance Touchline -- Auction*" >>"$log/drive.out" 2>&1 ||
    { echo "demo: the market watch did not list the auction's scrips"; return 1; }
  # An offer, accepted.
  { "${drive[@]}" --class NARVWndClass command "" 1432 && "${drive[@]}" wait-window "$entry" 1019 &&
    "${drive[@]}" choose "$entry" 1010 0 && "${drive[@]}" set-text "$entry" 1016 100 &&
    "${drive[@]}" set-text "$entry" 1017 100.00 && "${drive[@]}" set-text "$entry" 1018 CL01 &&
    "${drive[@]}" press "$entry" 1019 && "${drive[@]}" wait-text "$entry" 1201 "Offer Accepted"; } \
    >>"$log/drive.out" 2>&1 || { echo "demo: \"Offer Entry\" did not take the offer"; return 1; }
  snapshot auction-1-offer-entry
  # Pending, then filled twice by the host.
  { "${drive[@]}" --class NARVWndClass command "" 1433 && "${drive[@]}" wait-window "$pending" 1022; } \
    >>"$log/drive.out" 2>&1 || { echo "demo: \"Pending Auction Offers\" did not open"; return 1; }
  for _ in $(seq 1 100); do
    offer=$("${drive[@]}" rows "$pending" 1022 2>/dev/null | awk -F'\t' 'NR == 1 { print $9 }')
    [ -n "$offer" ] && break
    sleep 0.1
  done
  [ -n "$offer" ] || { echo "demo: the offer is not pending"; return 1; }
  for quantity in 30 20; do
    told=$("${ask[@]}" map fill "$offer" "$quantity" 2>&1) || true
    echo "map fill $offer $quantity: $told" >>"$log/drive.out"
    sleep 1
  done
  snapshot auction-2-pending
  market="${market:-}; auction offer $offer: \"$("${drive[@]}" text "$entry" 1201 2>/dev/null)\""
  # The trade view, enabled by the fills.
  for _ in $(seq 1 50); do
    "${drive[@]}" --class NARVWndClass command "" 9033 >>"$log/drive.out" 2>&1 && break
    sleep 0.2
  done
  if "${drive[@]}" wait-window "$trades" 9032 >>"$log/drive.out" 2>&1; then
    for _ in $(seq 1 100); do
      [ "$("${drive[@]}" rows "$trades" 9032 2>/dev/null | grep -c .)" -ge 2 ] && break
      sleep 0.1
    done
    snapshot auction-3-trades
    market="${market:-}; auction trades: $("${drive[@]}" rows "$trades" 9032 2>/dev/null | grep -c . || true) row(s)"
  else
    echo "demo: \"$trades\" did not open"
  fi
  # The batch: three lines, the second's quantity not a number.
  printf '500101|10|10250|CL01|\n500102|1x|10500|CL01|\n500103|10|10750|CL01|\n' >"$log/offers.OFF"
  if { "${drive[@]}" --class NARVWndClass command "" 1434 && "${drive[@]}" wait-window "$batch" 1108 &&
    "${drive[@]}" press "$batch" 1108 && "${drive[@]}" wait-window "$summary" 1121; } >>"$log/drive.out" 2>&1; then
    "${drive[@]}" wait-text "$summary" 1122 3 >>"$log/drive.out" 2>&1 || true
    snapshot auction-4-batch
    market="${market:-}; auction batch: $("${drive[@]}" text "$summary" 1119 2>/dev/null) bad line(s)"
    "${drive[@]}" press "$summary" 1121 >>"$log/drive.out" 2>&1 || true
  else
    echo "demo: \"Auction Batch Offer Entry\" did not load its file"
  fi
  # The details window: the offer entry's Refresh.
  if { "${drive[@]}" choose "$entry" 1010 0 && "${drive[@]}" press "$entry" 9023 &&
    "${drive[@]}" wait-window "$details" 9016; } >>"$log/drive.out" 2>&1; then
    for _ in $(seq 1 50); do
      [ -n "$("${drive[@]}" text "$details" 9016 2>/dev/null | tr -d ' ')" ] && break
      sleep 0.1
    done
    snapshot auction-5-details
  else
    echo "demo: the auction details window did not open"
    return 1
  fi
}
