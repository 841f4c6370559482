# shellcheck shell=bash disable=SC2154
# The demo's back-office station, sourced by scripts/demo (off screen only,
# after the deliveries station; its variables $build_dir, $log, $shots,
# $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# An installation (build/demo-backoffice) staged for administrator 200 of
# member 1001 against the exchange's older host, which holds twelve broker
# trades of an equity and its break-up (`zub broker-trade`, `zub breakup`).
# Pictures:
#   backoffice-1-broker-query     "Broker Query" after Shift+F10 (command 1425), newest first
#   backoffice-2-breakup          "Breakup Data" ("More &Windows" > "Break&up Data"), as the host sent it
#   backoffice-3-breakup-details  "Breakup  Position  Details" of the first scrip
#   backoffice-4-breakup-accepted both after "&Submit": "Breakup Accepted", the row red
#   backoffice-5-auction-reports  "Auction Reports Download" after the 'X' auction's five reports
#   backoffice-6-headlines        "HeadLines" ("More &Windows" > "News &Headlines")
#   backoffice-7-news-details     "News  Details" of a headline
# The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

backoffice_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'BOXES'
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
BOXES
  station_launch
  station_ready
}

# The "More &Windows" command of an item, from the main window's system menu in the dump.
backoffice_item() {
  station_drive dump | sed -n "s/.*sysmenu item id=\([0-9]*\) text=\"$1\".*/\1/p" | head -1
}

backoffice_windows() {
  local master code second item i
  master=$(compgen -G "$station_folder/Master files/SCRIP_*.TXT" | tail -1)
  # The first two equities of group A: the broker trades' scrip and the break-up's two scrips.
  code=$(awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) { print $1; exit }' "$master")
  second=$(awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) && ++n == 2 { print $1; exit }' "$master")
  [ -n "$code" ] && [ -n "$second" ] || { echo "the master has no two equities of group A" >>"$station_log/drive.out"; return 1; }
  for i in $(seq 0 11); do
    "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" zub broker-trade "$code" \
      "$((10 + i))" 12345 "$([ $((i % 2)) = 0 ] && echo B || echo S)" "CL0$((i % 10))" >>"$station_log/drive.out" 2>&1 || return 1
  done
  "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" zub breakup "$code" 12550 40 10 10 10 10 \
    >>"$station_log/drive.out" 2>&1 || return 1
  "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" zub breakup "$second" 9900 20 5 5 5 5 \
    >>"$station_log/drive.out" 2>&1 || return 1

  station_drive --class NARVWndClass command "" 1425 && station_wait_text "Broker Query" 535 "12" || return 1
  sleep 0.5
  station_shot 1-broker-query

  item=$(backoffice_item "Break\&up Data")
  [ -n "$item" ] && station_drive --class NARVWndClass command "" "$item" &&
    station_wait_text "Breakup Data" 909 "2 Scrips downloaded" || return 1
  station_shot 2-breakup
  station_drive double-click-row "Breakup Data" 1002 0 && station_drive wait-window "BrkUpPosition Details*" 376 || return 1
  sleep 0.5
  station_shot 3-breakup-details
  station_drive press "BrkUpPosition Details*" 376 &&
    station_wait_text "BrkUpPosition Details*" 909 "Breakup Accepted" || return 1
  sleep 0.5
  station_shot 4-breakup-accepted

  item=$(backoffice_item "Auction \&Reports")
  [ -n "$item" ] && station_drive --class NARVWndClass command "" "$item" &&
    station_drive wait-window "Auction Reports Download" 1631 && station_drive choose "Auction Reports Download" 1632 0 &&
    station_drive press "Auction Reports Download" 1631 &&
    station_wait_text "Auction Reports Download" 1037 "Rejected Entitlements downloaded" || return 1
  station_shot 5-auction-reports

  item=$(backoffice_item "News \&Headlines")
  [ -n "$item" ] && station_drive --class NARVWndClass command "" "$item" && station_wait_rows "HeadLines" 450 15 || return 1
  station_shot 6-headlines
  station_drive double-click-row "HeadLines" 450 0 && station_wait_rows "News Details - *" 455 2 || return 1
  station_shot 7-news-details
  station_outcome="$station_outcome; back office: $(compgen -G "$station_folder/Export/Auction/*" | wc -l) auction file(s)"
}

backoffice_step() {
  station_begin backoffice 200 "back-office" "administrator 200 (back office)"
  local failed=""
  if backoffice_start; then
    backoffice_windows || failed=" windows"
  else
    failed=" start"
  fi
  station_finish "$failed"
}
