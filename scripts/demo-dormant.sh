# shellcheck shell=bash disable=SC2154
# The demo's stations of the order and list windows that open from a command
# or the main window's "More &Windows" pop-up, sourced by scripts/demo (off
# screen only, after the back-office station; its variables $build_dir, $log,
# $shots, $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# First an installation (build/demo-dormant) staged for trader 101 of member
# 1001 with one scrip for lending and borrowing; the older host holds three
# positions of one stock call (`zub option-position`):
#   dormant-1-common-order   "Common Order Entry" (command 1825): Buy the cash
#                            scrip, Sell its future, "&Limit": the cash half's
#                            answer and the derivative half's ("Qorn
#                            Application not Running": no outside order
#                            program runs here)
#   dormant-2-lending        "Z A G SHAREHOLDING LTD---SLP ORDER ENTRY" (1877), Borrow typed
#   dormant-3-option-position "Open Position" ("Option &Position") after "&Refresh"
#   dormant-4-option-exercise the "Option Exercise" tab after "Select All with Bal Qty"
# Then one staged for administrator 200 (build/demo-dormant-admin); the older
# host holds four pending orders of traders 101 and 102 and the member's
# clients' exposures:
#   dormant-admin-1-pending-orders  "Admin Pending Order" (F4): traders "101,102", "&Query", "&Filter"
#   dormant-admin-2-client-exposure "ClientWise Limit" ("Client&wise Exposure")
# Each station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

dormant_exchange() {
  "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" "$@" >>"$station_log/drive.out" 2>&1
}

# The "More &Windows" command of an item, from the main window's system menu in the dump.
dormant_item() {
  station_drive dump | sed -n "s/.*sysmenu item id=\([0-9]*\) text=\"$1\".*/\1/p" | head -1
}

dormant_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'BOXES'
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"ORDER WARNING!" "*" -> YES
"WARNING" "*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
BOXES
  station_launch
  station_ready
}

dormant_common_order() {
  local w="Common Order Entry" underlying
  # The second underlying with equity futures (the first family's is an AVM scrip).
  underlying=$(awk -F'|' '$2 == "EF" { if (++n == 2) { print $7; exit } }' "$station_folder/Master files/product.mas")
  [ -n "$underlying" ] || { echo "the product master has no second EF product" >>"$station_log/drive.out"; return 1; }
  station_drive --class NARVWndClass command "" 1825 && station_drive wait-window "$w" 1798 || return 1
  station_drive type "$w" 1772 "$underlying" && station_drive press "$w" 1775 && station_drive press "$w" 1778 || return 1
  # The contracts first: they set both quantities, which the typed ones then
  # replace; ticking and clearing "EnblRevQty" makes the revealed one follow.
  station_drive set-text "$w" 1782 1 && station_drive set-text "$w" 1885 100 && station_drive set-text "$w" 1786 101.50 &&
    station_drive set-text "$w" 1781 C001 && station_drive set-text "$w" 1788 100 && station_drive press "$w" 1826 &&
    station_drive press "$w" 1826 && station_drive set-text "$w" 1789 102.25 || return 1
  station_drive press "$w" 1798 || return 1
  station_wait_text "$w" 77 "." || true
  station_wait_text "$w" 1796 "Qorn" || true
  station_outcome="$station_outcome; common order: \"$(station_drive text "$w" 77)\" / \"$(station_drive text "$w" 1796)\""
  station_shot 1-common-order
}

dormant_lending() {
  local w="Z A G SHAREHOLDING LTD---SLP ORDER ENTRY"
  station_drive --class NARVWndClass command "" 1877 && station_drive wait-window "$w" 1871 || return 1
  station_drive press "$w" 1852 && station_drive set-text "$w" 1854 5 && station_drive set-text "$w" 1855 12.50 &&
    station_drive set-text "$w" 1861 C002 || return 1
  sleep 0.5
  station_shot 2-lending
}

dormant_options() {
  local w="Open Position" item master call code lot client
  master=$(compgen -G "$station_folder/Master files/EQD_CO*.csv" | tail -1)
  call=$(awk -F, '$3 == "SO" && $9 == "CE" { print $1, $31; exit }' "$master")
  read -r code lot <<<"$call"
  if [ -z "$code" ] || [ -z "$lot" ]; then
    echo "the derivative master has no stock call" >>"$station_log/drive.out"
    return 1
  fi
  for client in CLA CLB CLC; do
    dormant_exchange zub option-position 101 "$client" "$code" "$((2 * lot))" 0 0 12345 || return 1
  done
  item=$(dormant_item "Option \&Position")
  [ -n "$item" ] && station_drive --class NARVWndClass command "" "$item" && station_drive wait-window "$w" 347 || return 1
  station_drive press "$w" 347 && station_wait_text "$w" 77 "Total no of records displayed - 3" || return 1
  station_outcome="$station_outcome; option positions: $(station_drive text "$w" 77)"
  station_shot 3-option-position
  station_drive choose "$w" 1971 1 && station_drive wait-window "Option Exercise" 8099 || return 1
  station_drive press "Option Exercise" 8099 || return 1
  sleep 1
  station_shot 4-option-exercise
}

dormant_admin_orders() {
  local w="Admin Pending Order" master code
  master=$(compgen -G "$station_folder/Master files/SCRIP_*.TXT" | tail -1)
  code=$(awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) { print $1; exit }' "$master")
  [ -n "$code" ] || { echo "the master has no equity of group A" >>"$station_log/drive.out"; return 1; }
  dormant_exchange zub pending-order 101 "$code" B 10 12350 CLA && dormant_exchange zub pending-order 101 "$code" S 20 12400 CLB &&
    dormant_exchange zub pending-order 102 "$code" B 30 12300 CLC &&
    dormant_exchange zub pending-order 102 "$code" B 40 12250 CLD || return 1
  station_drive --class NARVWndClass key "" F4 && station_drive wait-window "$w" 2969 || return 1
  station_drive set-text "$w" 2973 "101,102" && station_drive press "$w" 2969 || return 1
  station_wait_text "$w" 2975 "Orders Present for Trader Id: 102" || return 1
  sleep 1
  station_drive press "$w" 2984 && station_wait_text "$w" 2975 "Order(s) Present" || return 1
  station_drive select-row "$w" 2968 0 || return 1
  station_outcome="$station_outcome; pending orders: $(station_drive text "$w" 2975)"
  station_shot 1-pending-orders
}

dormant_exposure() {
  local w="ClientWise Limit" item
  dormant_exchange zub cm-member 1002 30000 10000 && dormant_exchange zub client-exposure 1001 CLA N 150000 &&
    dormant_exchange zub client-exposure 1001 CLB I 90000 || return 1
  item=$(dormant_item "Client\&wise Exposure")
  [ -n "$item" ] && station_drive --class NARVWndClass command "" "$item" && station_drive wait-window "$w" 2002 || return 1
  station_wait_text "$w" 77 "Records Downloaded" || return 1
  station_outcome="$station_outcome; exposure: $(station_drive text "$w" 9103)% used"
  station_shot 2-client-exposure
}

dormant_steps() {
  local prefix=$1 step
  shift
  if dormant_start; then
    for step in "$@"; do
      "$step" || { failed="$failed ${step#"$prefix"}"; break; }
    done
  else
    failed="$failed start"
  fi
}

dormant_step() {
  local failed="" ok=0
  station_begin dormant 101 "dormant windows' (trader)" "trader 101 (order and list windows)"
  station_stage_extra=(--lending-scrips 1)
  dormant_steps dormant_ dormant_common_order dormant_lending dormant_options
  station_finish "$failed" || ok=1
  failed=""
  station_begin dormant-admin 200 "dormant windows' (administrator)" "administrator 200 (order and list windows)"
  dormant_steps dormant_ dormant_admin_orders dormant_exposure
  station_finish "$failed" || ok=1
  return "$ok"
}
