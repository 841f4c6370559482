# shellcheck shell=bash disable=SC2154
# The demo's administrator station, sourced by scripts/demo (off screen only,
# once the trader's steps are done; its variables $build_dir, $log, $shots,
# $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# A second installation (build/demo-admin) staged for administrator 200 of
# member 1001, its own namespace, its kdp on the same exchange and feed; the
# older host marks this log-on a clearing member's (`zub clearing-member
# on`, off again once the session is ready), so CM limits are offered. The
# password goes into the log-on box ("System Access") from standard input.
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
# The station is ended at the end (its kdp ends its companions). The steps
# that did not finish are named; those over the details window are not taken
# without its download.

admin_folder="$build_dir/demo-admin"
admin_log="$log/admin"
admin_ns="${KDP_NAMESPACE}-admin"

# The exchange's run-time commands.
admin_ask() {
  "$build_dir/testing/exchange/narvplus/kdp-exchange" --ask "$log/exchange.control" "$@" >>"$admin_log/drive.out" 2>&1
}

# The window driver on the administrator's kdp (its output on stdout, its
# complaints in the admin log).
admin_drive() {
  "$build_dir/testing/driver/kdp-drive" --namespace "$admin_ns" --pid "$admin_kdp" --inspect "$admin_inspect" \
    --timeout-ms 20000 "$@" 2>>"$admin_log/drive.out"
}

# Waits (bounded) until the text of WINDOW's control ID matches the pattern.
admin_wait_text() {
  for _ in $(seq 1 200); do
    admin_drive text "$1" "$2" | grep -q -- "$3" && return 0
    sleep 0.1
  done
  echo "no text like \"$3\" in \"$1\" $2: \"$(admin_drive text "$1" "$2")\"" >>"$admin_log/drive.out"
  return 1
}

# The row of a list whose cell CELL (from 0) is VALUE, trimmed ("" when none).
admin_row_of() {
  admin_drive rows "$1" "$2" | awk -F'\t' -v cell="$(($3 + 2))" -v want="$4" \
    '{ v = $cell; gsub(/^ +| +$/, "", v); if (v == want) { split($1, at, " "); print at[1]; exit } }'
}

# The demo's snapshot on the administrator's kdp: the pictures go to $shots as admin-NAME-*.
admin_shot() {
  kdp="$admin_kdp" inspect="$admin_inspect" raw="$admin_raw" log="$admin_log" snapshot "admin-$1"
}

# Waits (at most N tenths of a second) for a line in the kdp's log; false
# when kdp ended or the time ran out.
admin_wait_log() {
  for _ in $(seq 1 "$2"); do
    grep -q "$1" "$admin_log/kdp.log" 2>/dev/null && return 0
    kill -0 "$admin_kdp" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Stages the installation, starts its kdp and logs on. Sets $admin_kdp.
admin_start() {
  rm -rf "$admin_folder" "$admin_log"
  mkdir -p "$admin_log" "$admin_inspect" "$admin_raw"
  "$build_dir/testing/stager/kdp-stage" "$admin_folder" --demo --eq-port 5101 --der-port 5102 --cur-port 5103 \
    --map-port 5120 --zub-port 5121 --member 1001 --trader 200 >"$admin_log/stage.out" 2>&1 ||
    { echo "demo: the administrator's staging failed (see $admin_log/stage.out)"; return 1; }
  cat >"$admin_log/boxes.script" <<EOF
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
"Confirmation" -> YES
"Trader Limits" -> YES
"Trade Limits : Warning " -> YES
dialog "Caution!!" -> 1982
dialog "*Collateral Alert" -> 1982
save "*" -> "$admin_log/limits"
open "Load File" -> "$admin_log/one-bad-line.trd"
open "LOAD FILE" -> "$admin_log/three.TSL"
EOF
  admin_ask zub clearing-member on ||
    echo "demo: the exchange has no clearing-member log-on; \"CM Limits\" will not open"
  (
    cd "$admin_folder" || exit 1
    # shellcheck disable=SC1091
    source ./stage.env
    KDP_NAMESPACE="$admin_ns" KDP_DISPLAY=offscreen QT_QPA_PLATFORM=offscreen KDP_SCREENSHOT_DIR="$admin_raw" \
      KDP_INSPECT="$admin_inspect" KDP_MSGBOX_SCRIPT="$admin_log/boxes.script" KDP_MSGBOX_LOG="$admin_log/boxes.log" \
      KDP_GAQD_LATENCY_PEER=127.0.0.1:5121 exec ./kdp ./Narv.ini
  ) 2>"$admin_log/kdp.log" &
  admin_kdp=$!
  pids+=("$admin_kdp")
  admin_wait_log "start-up complete" $((wait_seconds * 10))
  # The password and "Logi&n"; again (three times at most) when the box
  # is still there to take them after a third of the wait.
  local box="System Access" attempt
  for attempt in 1 2 3; do
    { admin_drive wait-window "$box" 154 &&
      printf '%s\n' "Kdp@2026" | admin_drive set-text "$box" 153 - &&
      admin_drive press "$box" 154; } || { echo "demo: the administrator's log-on box did not take the password"; break; }
    admin_wait_log "session ready" $((wait_seconds * 10 / 3)) && break
    kill -0 "$admin_kdp" 2>/dev/null || break
    [ "$(admin_drive visible "$box" 154)" = 1 ] && [ "$(admin_drive enabled "$box" 154)" = 1 ] || break
    echo "the log-on box is still there after attempt $attempt" >>"$admin_log/drive.out"
  done
  # A log-on on its way (the box no longer takes input) gets the whole wait.
  admin_wait_log "session ready" $((wait_seconds * 10)) || true
  admin_ask zub clearing-member off || true
  if ! grep -q "session ready" "$admin_log/kdp.log"; then
    admin_drive dump >"$admin_log/logon.dump" || true
    echo "demo: the administrator's session did not become ready (see $admin_log/kdp.log, logon.dump)"
    return 1
  fi
  admin_outcome="administrator 200: $(grep -o 'session ready[^)]*)' "$admin_log/kdp.log" | head -1)"
}

# Ends the administrator's kdp (bounded), then whatever of its companions is left.
admin_end() {
  [ -n "${admin_kdp:-}" ] || return 0
  kill "$admin_kdp" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$admin_kdp" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$admin_kdp" 2>/dev/null || true
  for pid in $(sed -n 's/.*started .* (process \([0-9]*\)).*/\1/p' "$admin_log/kdp.log" 2>/dev/null); do
    kill "$pid" 2>/dev/null || true
  done
}

# "Trader Limit Details" through "Trade Limits" -> "&ShowAll" and the limits password.
admin_details() {
  local details="Trader Limit Details" access="Trade Limits Access"
  admin_ask zub traders 3 || return 1
  admin_drive --class NARVWndClass command "" 1439 && admin_drive wait-window "Trade Limits" 324 &&
    admin_drive press "Trade Limits" 324 && admin_drive wait-window "$access" 154 &&
    printf '%s\n' "Kdp@2026" | admin_drive set-text "$access" 154 - && admin_drive press "$access" 1 || return 1
  admin_wait_text "$details" 392 "records downloaded successfully" || return 1
  admin_shot 2-details
  admin_outcome="$admin_outcome; \"$(admin_drive text "$details" 392)\""
}

# The exported TRD file with trader 301's gross buy (field 20) not a number,
# loaded in the "Load from file" tab.
admin_load_errors() {
  local details="Trader Limit Details" errors="Trader Limits - Load File Errors"
  admin_drive press "$details" 9256 || return 1
  for _ in $(seq 1 100); do grep -q '^101|' "$admin_log/limits.trd" 2>/dev/null && break; sleep 0.1; done
  awk -F'|' -v OFS='|' 'NR > 3 && $1 == "301" { $20 = "12X" } { print }' "$admin_log/limits.trd" \
    >"$admin_log/one-bad-line.trd" || return 1
  admin_drive choose "$details" 2504 1 && admin_drive wait-window "$details" 2501 &&
    admin_drive press "$details" 2501 && admin_drive wait-window "$errors" 2540 || return 1
  admin_wait_text "$details" 392 "loaded from file" || true
  admin_shot 3-load-errors
  admin_outcome="$admin_outcome; load from file: \"$(admin_drive text "$details" 392)\", \
$(admin_drive text "$errors" 2542) error(s)"
  admin_drive close "$errors" || true
  admin_drive choose "$details" 2504 0 || return 1
  for _ in $(seq 1 100); do [ -n "$(admin_row_of "$details" 9327 2 301)" ] && return 0; sleep 0.1; done
  echo "the host view did not list trader 301 again" >>"$admin_log/drive.out"
  return 1
}

# Gross Buy 5 for traders 300 and 301, the exchange refusing the first (300).
admin_apply_errors() {
  local details="Trader Limit Details" errors="Apply Limits - Errors" first second
  first=$(admin_row_of "$details" 9327 2 300)
  second=$(admin_row_of "$details" 9327 2 301)
  if [ -z "$first" ] || [ -z "$second" ]; then
    echo "traders 300 and 301 are not listed" >>"$admin_log/drive.out"
    return 1
  fi
  admin_ask refuse-limits 300 725 "Limit change not allowed now" || return 1
  admin_drive select-row "$details" 9327 "$first" && admin_wait_text "$details" 328 "300" &&
    admin_drive select-row "$details" 9327 "$second" Ctrl &&
    admin_drive set-text "$details" 366 5 && admin_drive press "$details" 373 || return 1
  if ! admin_drive wait-window "$errors" 2540; then
    { echo "the reply line reads \"$(admin_drive text "$details" 392)\"; the rows:"
      admin_drive rows "$details" 9327; } >>"$admin_log/drive.out"
    return 1
  fi
  admin_wait_text "$errors" 2541 "2" || true
  admin_shot 4-apply-errors
  admin_outcome="$admin_outcome; apply: \"$(admin_drive text "$details" 392)\""
  admin_ask refuse-limits 300 0 || true
  admin_drive close "$errors" || true
}

# The risk monitor (9307) and its custom settings (its 9300).
admin_risk_monitor() {
  local monitor="Risk Monitoring Window - Trader View - All / All" settings="Custom Settings for Risk Monitor"
  admin_drive --class NARVWndClass command "" 9307 && admin_drive wait-window "$monitor" 9309 || return 1
  for _ in $(seq 1 100); do
    [ "$(admin_drive rows "$monitor" 9309 | grep -c .)" -ge 5 ] && break
    sleep 0.1
  done
  admin_shot 5-risk-monitor
  admin_outcome="$admin_outcome; risk monitor: $(admin_drive rows "$monitor" 9309 | grep -c .) trader row(s)"
  admin_drive press "$monitor" 9300 && admin_drive wait-window "$settings" || return 1
  sleep 0.5
  admin_shot 6-custom-settings
  admin_drive close "$settings" || true
}

# "CM Limits" (9131), offered to the clearing member's administrator.
admin_cm_limits() {
  local cm="CM Limits"
  admin_drive --class NARVWndClass command "" 9131 && admin_drive wait-window "$cm" 77 || return 1
  admin_wait_text "$cm" 77 "Downloaded successfully" || true
  admin_shot 1-cm-limits
  admin_outcome="$admin_outcome; CM limits: \"$(admin_drive text "$cm" 77)\""
  admin_drive close "$cm" || true
}

# The sample trader's scrip-wise limits: a double click on its row.
admin_scrip_wise() {
  local details="Trader Limit Details" view="Scrip Limits TraderNo: 101 ->*" row
  row=$(admin_row_of "$details" 9327 2 101)
  [ -n "$row" ] && admin_drive double-click-row "$details" 9327 "$row" && admin_drive wait-window "$view" 2582 || return 1
  # The groups come after the trader's limits; "Close" is back when both are in.
  for _ in $(seq 1 100); do
    [ "$(admin_drive rows "$view" 2582 | grep -c .)" -gt 0 ] && [ "$(admin_drive rows "$view" 458 | grep -c .)" -ge 3 ] &&
      break
    sleep 0.1
  done
  admin_drive wait-window "$view" 75 || true
  admin_outcome="$admin_outcome; scrip-wise limits of 101: $(admin_drive rows "$view" 458 | grep -c .) row(s)"
  admin_shot 9-scrip-wise
  admin_drive press "$view" 75 || true
}

# "Batch Load SW Limits" (the details window's 2512) with three lines for the
# sample trader, and the question of their submission.
admin_batch_load() {
  local details="Trader Limit Details" batch="Batch Load SW Limits" box="LOAD FILE"
  local question="Submit Scrip Wise Limits*" master
  master=$(ls "$admin_folder/Master files"/SCRIP_*.TXT 2>/dev/null | tail -1)
  {
    printf 'Scripwise Limits|1001|%s|\nFlag|TraderId|ScripCode|BuyLim|SellLim|\n' "$(date +%d-%m-%y)"
    awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) && n++ < 3 { print "A|101|" $1 "|100|-1|" }' "$master"
  } >"$admin_log/three.TSL"
  [ "$(grep -c '^A|101|' "$admin_log/three.TSL")" = 3 ] ||
    { echo "the master has fewer than three equities of group A" >>"$admin_log/drive.out"; return 1; }
  admin_drive press "$details" 2512 && admin_drive wait-window "$batch" 1005 &&
    admin_drive press "$batch" 1005 && admin_drive wait-window "$box" 442 || return 1
  admin_drive press "$box" 1 && admin_wait_text "$batch" 2522 "^3$" || return 1
  for _ in $(seq 1 100); do admin_drive press "$batch" 421 && break; sleep 0.1; done
  admin_wait_text "$batch" 909 "3 items selected" || return 1
  admin_shot 7-batch-load
  admin_drive press "$batch" 2503 && admin_drive wait-window "$question" 2141 || return 1
  admin_shot 8-submit
  admin_drive press "$question" 2141 || return 1
  for _ in $(seq 1 100); do admin_drive press "$question" 6 && break; sleep 0.1; done
  admin_wait_text "$batch" 909 "items submitted" || true
  admin_outcome="$admin_outcome; batch load: \"$(admin_drive text "$batch" 909)\""
  admin_drive close "$batch" || true
}

admin_step() {
  admin_inspect="$admin_log/inspect"
  admin_raw="$admin_log/shots"
  admin_kdp=""
  admin_outcome=""
  local failed="" listed=0 step
  if admin_start; then
    for step in admin_cm_limits admin_details admin_load_errors admin_apply_errors admin_risk_monitor \
      admin_batch_load admin_scrip_wise; do
      # The steps over the details window need its download.
      case $step in admin_load_errors | admin_apply_errors | admin_scrip_wise | admin_batch_load)
        [ "$listed" = 1 ] || continue ;;
      esac
      if "$step"; then
        [ "$step" != admin_details ] || listed=1
      else
        failed="$failed ${step#admin_}"
      fi
    done
  else
    failed=" start"
  fi
  [ -z "$admin_outcome" ] || echo "demo: $admin_outcome"
  admin_end
  [ -z "$failed" ] || { echo "demo: the administrator's steps that did not finish:$failed (see $admin_log)"; return 1; }
}
