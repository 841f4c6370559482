# shellcheck shell=bash disable=SC2154
# The demo's administrator station, sourced by scripts/demo (off screen only,
# once the trader's steps are done; its variables $build_dir, $log, $shots,
# $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# A second installation (build/demo-admin) staged for administrator 200 of
# member 1001, its own namespace, its kdp on the same exchange and feed; the
# older host marks this log-on a clearing member's (`zub clearing-member
# on`, off again once the session is ready), so CM limits are offered. The
# password goes into the log-on box ("System Access") from standard input
# (scripts/demo-station.sh stages, starts, logs on and ends the station).
# Pictures:
#   admin-1-cm-limits      "CM Limits" with the clearing member's members
#                          (first: the trade limits window's own collateral
#                          query would keep it waiting)
#   admin-2-details        "Trader Limit Details" after its download (the
#                          exchange adds traders 300-302 first)
#   admin-3-load-errors    its "Load from file" tab and "Trader Limits - Load
#                          File Errors" for the exported file with one bad line
#   admin-4-apply-errors   "Apply Limits - Errors": traders 300 and 301 selected,
#                          the exchange refusing 300's set (`refuse-limits`)
#   admin-5-risk-monitor   "Risk Monitoring Window - Trader View - All / All"
#   admin-6-custom-settings "Custom Settings for Risk Monitor"
#   admin-7-batch-load     "Batch Load SW Limits" with a .TSL of three lines
#                          for the sample trader
#   admin-8-submit         "Submit Scrip Wise Limits " asking for the first
#                          one ("Yes to &All" then submits them)
#   admin-9-scrip-wise     the sample trader's scrip-wise limits, the three
#                          just submitted (a double click on its row)
#   admin-10-trade-view    "Admin Trade View" (1418) after its download
#                          ("Download Successful."), a trade of the sample
#                          trader made at run time added ("Trades Occurred")
#   admin-11-trade-feed    "OnLine Trade Feed" ("Trade &Feed") feeding the
#                          day's trades to a back-office sink on loopback
#                          (kdp-backoffice-sink)
#   admin-12-batch-upload  "Batch upload" (the panel's "&Batch Upload") with a
#                          file of two lines loaded: "Trades - Load File
#                          Errors" lists the one no trade matches
#   admin-13-batch-list    "Batch upload" listing the other, the trade made
#                          at run time with a new client (not submitted)
# The station is ended at the end (its kdp ends its companions). The steps
# that did not finish are named; those over the details window are not taken
# without its download.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

# The exchange's run-time commands.
admin_ask() {
  "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" "$@" >>"$station_log/drive.out" 2>&1
}

# The row of a list whose cell CELL (from 0) is VALUE, trimmed ("" when none).
admin_row_of() {
  station_drive rows "$1" "$2" | awk -F'\t' -v cell="$(($3 + 2))" -v want="$4" \
    '{ v = $cell; gsub(/^ +| +$/, "", v); if (v == want) { split($1, at, " "); print at[1]; exit } }'
}

# Stages the installation, starts its kdp and logs on. Sets $station_kdp.
admin_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<EOF
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
"Confirmation" -> YES
"Trader Limits" -> YES
"WARNING" "Client Code: *" -> YES
"Trade Limits : Warning " -> YES
dialog "Caution!!" -> 1982
dialog "*Collateral Alert" -> 1982
save "*" -> "$station_log/limits"
open "Load File" -> "$station_log/one-bad-line.trd"
open "LOAD FILE" -> "$station_log/three.TSL" once
open "LOAD FILE" -> "$station_log/rectify.csv"
EOF
  admin_ask zub clearing-member on ||
    echo "demo: the exchange has no clearing-member log-on; \"CM Limits\" will not open"
  station_launch
  admin_ask zub clearing-member off || true
  station_ready
}

# "Trader Limit Details" through "Trade Limits" -> "&ShowAll" and the limits password.
admin_details() {
  local details="Trader Limit Details" access="Trade Limits Access"
  admin_ask zub traders 3 || return 1
  station_drive --class NARVWndClass command "" 1439 && station_drive wait-window "Trade Limits" 324 &&
    station_drive press "Trade Limits" 324 && station_drive wait-window "$access" 154 &&
    printf '%s\n' "Kdp@2026" | station_drive set-text "$access" 154 - && station_drive press "$access" 1 || return 1
  station_wait_text "$details" 392 "records downloaded successfully" || return 1
  station_shot 2-details
  station_outcome="$station_outcome; \"$(station_drive text "$details" 392)\""
}

# The exported TRD file with trader 301's gross buy (field 20) not a number,
# loaded in the "Load from file" tab.
admin_load_errors() {
  local details="Trader Limit Details" errors="Trader Limits - Load File Errors"
  station_drive press "$details" 9256 || return 1
  for _ in $(seq 1 100); do grep -q '^101|' "$station_log/limits.trd" 2>/dev/null && break; sleep 0.1; done
  awk -F'|' -v OFS='|' 'NR > 3 && $1 == "301" { $20 = "12X" } { print }' "$station_log/limits.trd" \
    >"$station_log/one-bad-line.trd" || return 1
  station_drive choose "$details" 2504 1 && station_drive wait-window "$details" 2501 &&
    station_drive press "$details" 2501 && station_drive wait-window "$errors" 2540 || return 1
  station_wait_text "$details" 392 "loaded from file" || true
  station_shot 3-load-errors
  station_outcome="$station_outcome; load from file: \"$(station_drive text "$details" 392)\", \
$(station_drive text "$errors" 2542) error(s)"
  station_drive close "$errors" || true
  station_drive choose "$details" 2504 0 || return 1
  for _ in $(seq 1 100); do [ -n "$(admin_row_of "$details" 9327 2 301)" ] && return 0; sleep 0.1; done
  echo "the host view did not list trader 301 again" >>"$station_log/drive.out"
  return 1
}

# Gross Buy 5 for traders 300 and 301, the exchange refusing the first (300).
admin_apply_errors() {
  local details="Trader Limit Details" errors="Apply Limits - Errors" first second
  first=$(admin_row_of "$details" 9327 2 300)
  second=$(admin_row_of "$details" 9327 2 301)
  if [ -z "$first" ] || [ -z "$second" ]; then
    echo "traders 300 and 301 are not listed" >>"$station_log/drive.out"
    return 1
  fi
  admin_ask refuse-limits 300 725 "Limit change not allowed now" || return 1
  station_drive select-row "$details" 9327 "$first" && station_wait_text "$details" 328 "300" &&
    station_drive select-row "$details" 9327 "$second" Ctrl &&
    station_drive set-text "$details" 366 5 && station_drive press "$details" 373 || return 1
  if ! station_drive wait-window "$errors" 2540; then
    { echo "the reply line reads \"$(station_drive text "$details" 392)\"; the rows:"
      station_drive rows "$details" 9327; } >>"$station_log/drive.out"
    return 1
  fi
  station_wait_text "$errors" 2541 "2" || true
  station_shot 4-apply-errors
  station_outcome="$station_outcome; apply: \"$(station_drive text "$details" 392)\""
  admin_ask refuse-limits 300 0 || true
  station_drive close "$errors" || true
}

# The risk monitor (9307) and its custom settings (its 9300).
admin_risk_monitor() {
  local monitor="Risk Monitoring Window - Trader View - All / All" settings="Custom Settings for Risk Monitor"
  station_drive --class NARVWndClass command "" 9307 && station_drive wait-window "$monitor" 9309 || return 1
  for _ in $(seq 1 100); do
    [ "$(station_drive rows "$monitor" 9309 | grep -c .)" -ge 5 ] && break
    sleep 0.1
  done
  station_shot 5-risk-monitor
  station_outcome="$station_outcome; risk monitor: $(station_drive rows "$monitor" 9309 | grep -c .) trader row(s)"
  station_drive press "$monitor" 9300 && station_drive wait-window "$settings" || return 1
  sleep 0.5
  station_shot 6-custom-settings
  station_drive close "$settings" || true
}

# "CM Limits" (9131), offered to the clearing member's administrator.
admin_cm_limits() {
  local cm="CM Limits"
  station_drive --class NARVWndClass command "" 9131 && station_drive wait-window "$cm" 77 || return 1
  station_wait_text "$cm" 77 "Downloaded successfully" || true
  station_shot 1-cm-limits
  station_outcome="$station_outcome; CM limits: \"$(station_drive text "$cm" 77)\""
  station_drive close "$cm" || true
}

# The sample trader's scrip-wise limits: a double click on its row.
admin_scrip_wise() {
  local details="Trader Limit Details" view="Scrip Limits TraderNo: 101 ->*" row
  row=$(admin_row_of "$details" 9327 2 101)
  [ -n "$row" ] && station_drive double-click-row "$details" 9327 "$row" && station_drive wait-window "$view" 2582 || return 1
  # The groups come after the trader's limits; "Close" is back when both are in.
  for _ in $(seq 1 100); do
    [ "$(station_drive rows "$view" 2582 | grep -c .)" -gt 0 ] && [ "$(station_drive rows "$view" 458 | grep -c .)" -ge 3 ] &&
      break
    sleep 0.1
  done
  station_drive wait-window "$view" 75 || true
  station_outcome="$station_outcome; scrip-wise limits of 101: $(station_drive rows "$view" 458 | grep -c .) row(s)"
  station_shot 9-scrip-wise
  station_drive press "$view" 75 || true
}

# "Batch Load SW Limits" (the details window's 2512) with three lines for the
# sample trader, and the question of their submission.
admin_batch_load() {
  local details="Trader Limit Details" batch="Batch Load SW Limits" box="LOAD FILE"
  local question="Submit Scrip Wise Limits*" master
  master=$(compgen -G "$station_folder/Master files/SCRIP_*.TXT" | tail -1)
  {
    printf 'Scripwise Limits|1001|%s|\nFlag|TraderId|ScripCode|BuyLim|SellLim|\n' "$(date +%d-%m-%y)"
    awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) && n++ < 3 { print "A|101|" $1 "|100|-1|" }' "$master"
  } >"$station_log/three.TSL"
  [ "$(grep -c '^A|101|' "$station_log/three.TSL")" = 3 ] ||
    { echo "the master has fewer than three equities of group A" >>"$station_log/drive.out"; return 1; }
  station_drive press "$details" 2512 && station_drive wait-window "$batch" 1005 &&
    station_drive press "$batch" 1005 && station_drive wait-window "$box" 442 || return 1
  station_drive press "$box" 1 && station_wait_text "$batch" 2522 "^3$" || return 1
  for _ in $(seq 1 100); do station_drive press "$batch" 421 && break; sleep 0.1; done
  station_wait_text "$batch" 909 "3 items selected" || return 1
  station_shot 7-batch-load
  station_drive press "$batch" 2503 && station_drive wait-window "$question" 2141 || return 1
  station_shot 8-submit
  station_drive press "$question" 2141 || return 1
  for _ in $(seq 1 100); do station_drive press "$question" 6 && break; sleep 0.1; done
  station_wait_text "$batch" 909 "items submitted" || true
  station_outcome="$station_outcome; batch load: \"$(station_drive text "$batch" 909)\""
  station_drive close "$batch" || true
}

# "Admin Trade View" (1418) after its download, and a trade made at run time.
admin_trade_view() {
  local view="Admin Trade View" master code
  master=$(compgen -G "$station_folder/Master files/SCRIP_*.TXT" | tail -1)
  code=$(awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) { print $1; exit }' "$master")
  [ -n "$code" ] || { echo "the master has no equity of group A" >>"$station_log/drive.out"; return 1; }
  station_drive --class NARVWndClass command "" 1418 && station_drive wait-window "$view" 2421 &&
    station_wait_text "$view" 2424 "Download Successful." || return 1
  # A rate a rectification file can carry (at most 214000 paise).
  admin_ask admin-trade 101 EQ "$code" B 5 1234.50 || return 1
  station_wait_text "$view" 2424 "Trades Occurred" || true
  for _ in $(seq 1 100); do
    [ -n "$(admin_row_of "$view" 2421 2 5)" ] && break
    sleep 0.1
  done
  station_shot 10-trade-view
  station_outcome="$station_outcome; admin trades: $(station_drive rows "$view" 2421 | grep -c .) row(s)"
}

# "Trade &Feed" to a back-office sink on loopback from the start of the day.
admin_trade_feed() {
  local view="Admin Trade View" feed="OnLine Trade Feed*" port="" sink
  "$build_dir/testing/peers/backoffice/kdp-backoffice-sink" --port-file "$station_log/backoffice.port" \
    --journal "$station_log/backoffice.journal" >"$station_log/backoffice.out" 2>&1 &
  sink=$!
  pids+=("$sink")
  for _ in $(seq 1 100); do
    port=$(awk 'NR == 1 { print $2 }' "$station_log/backoffice.port" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the back-office sink wrote no port" >>"$station_log/drive.out"; return 1; }
  station_drive press "$view" 3778 && station_drive wait-window "$feed" 3776 &&
    station_drive set-text "$feed" 3773 127.0.0.1 && station_drive set-text "$feed" 3774 "$port" &&
    station_drive press "$feed" 3776 && station_wait_text "$feed" 3775 "Total Trades Feeded = " || return 1
  station_shot 11-trade-feed
  station_outcome="$station_outcome; trade feed: \"$(station_drive text "$feed" 3775)\""
  station_drive close "$feed" || true
}

# "&Batch Upload" of the panel: two lines, one of the trade made at run time
# with a new client, one of a trade id no trade has.
admin_batch_upload() {
  local view="Admin Trade View" batch="Batch upload" errors="Trades - Load File Errors" row
  # The other stations trade 5 too: the one made here is the one at 1234.50.
  row=$(station_drive rows "$view" 2421 |
    awk -F'\t' '{ q = $4; r = $6; gsub(/ /, "", q); gsub(/ /, "", r); if (q == "5" && r == "1234.50") { print; exit } }')
  [ -n "$row" ] || { echo "no trade of 5 at 1234.50 in the admin trade view" >>"$station_log/drive.out"; return 1; }
  awk -F'\t' 'function t(v) { gsub(/^ +| +$/, "", v); return v }
    { order = t($9); sub(/[^0-9].*$/, "", order)
      print "TraderId,B/S,Qty,ScripCode,Rate,TransactionId,Trade Id,ClientId,ClientType,NewClientId,NewClientType"
      for (i = 0; i < 2; i++)
        printf "101,B,5,%s,123450,%s,%s,%s,%s,C001,\n", t($5), order, i ? t($10) : "999999", t($7), t($11) }' \
    <<<"$row" >"$station_log/rectify.csv"
  station_drive press "$view" 9110 && station_drive wait-window "$batch" 8034 &&
    station_drive press "$batch" 8034 && station_drive wait-window "$errors" 8048 || return 1
  station_wait_text "$errors" 8046 "2" || true
  station_shot 12-batch-upload
  station_outcome="$station_outcome; batch upload: $(station_drive text "$errors" 8047) error(s) of \
$(station_drive text "$errors" 8046)"
  station_drive press "$errors" 8048 || return 1
  for _ in $(seq 1 100); do
    [ "$(station_drive rows "$batch" 8040 | grep -c .)" -ge 1 ] && break
    sleep 0.1
  done
  station_shot 13-batch-list
  station_outcome="$station_outcome, $(station_drive rows "$batch" 8040 | grep -c .) line(s) to submit"
}

admin_step() {
  station_begin admin 200 "administrator's" "administrator 200"
  local failed="" listed=0 traded=0 step
  if admin_start; then
    for step in admin_cm_limits admin_details admin_load_errors admin_apply_errors admin_risk_monitor \
      admin_batch_load admin_scrip_wise admin_trade_view admin_trade_feed admin_batch_upload; do
      # The steps over the details window need its download.
      case $step in admin_load_errors | admin_apply_errors | admin_scrip_wise | admin_batch_load)
        [ "$listed" = 1 ] || continue ;;
        # The feed and the batch upload are the trade view's.
        admin_trade_feed | admin_batch_upload)
        [ "$traded" = 1 ] || continue ;;
      esac
      if "$step"; then
        [ "$step" != admin_details ] || listed=1
        [ "$step" != admin_trade_view ] || traded=1
      else
        failed="$failed ${step#admin_}"
      fi
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
}
