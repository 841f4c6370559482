# shellcheck shell=bash disable=SC2154
# The demo's report printer step, sourced by scripts/demo (off screen only)
# with its variables ($repo, $build_dir, $stage, $log, $shots, $raw, $inspect,
# $pids, KDP_NAMESPACE).
#
# The trader's kdp logs off first, writing the day's files; then dorvik32,
# started by hand in the staged installation: F1 opens "TRADES
# PRINTING", Load File takes the day's trade file (the newest "Tr..." with
# records under Export/Trade/Normal; the open-file dialog is answered by the
# step's script), "File" "trades.txt" with its net position, Print, Yes to
# the questions, "PRINTING COMPLETE"; F2 prints the same file's client-wise
# net position to "np.txt"; F8 prints a broker query file from kdp-gen-files
# ("Br....BIN" of the day, under Export) sorted by trader with its net
# position to "brk.txt". Pictures: dorvik-1-main (the main window with its
# toolbar), dorvik-2-prntrpt (the dialog with the file loaded),
# dorvik-3-prntnp, dorvik-4-prntnpret, dorvik-5-prntbrkrep and
# dorvik-6-prntnetpos (F2's, Ctrl+F2's, F8's and F11's dialogs, taken first,
# whether or not the day has a file), dorvik-7-prntnp-loaded and
# dorvik-8-prntbrkrep-loaded (F2's and F8's dialogs with their files
# loaded), dorvik-9-prntquotelog and dorvik-10-prntordlog (Shift+F12's and
# command 4049's dialogs), dorvik-11-prntordlog-loaded (the day's order file
# "Or..." loaded, printed as the list of orders), dorvik-12-convert and
# dorvik-13-convert-loaded (F9's dialog, then with the order file chosen and
# its "OG....DAT" proposed; converted), dorvik-14-prntadminlog and
# dorvik-15-prntadminlog-loaded (Ctrl+F1's dialog, then with a generated
# ".adl" loaded and printed), dorvik-16-prntcfrs and dorvik-17-prntcfrs-loaded
# (F10's MUNTO dialog, then with a generated "CT..." trades file loaded and
# printed with its net position), dorvik-18-prnttline, dorvik-19-prnttrdlm,
# dorvik-20-prntsixasevena, dorvik-21-prntbrkup, dorvik-22-aucrpt and
# dorvik-23-delv (F4's, F5's, F6's, F7's, F3's and command 40033's dialogs),
# dorvik-24-prnttline-loaded (F4's with the watch road's touchline save
# loaded, printed by "Scrip ID") and dorvik-25-aucrpt-loaded (F3's with a
# generated "MONY" file loaded, printed as the money statement with its
# "OFFS" file's offer status part); the reports land as
# Export/Trade/Normal/TRADES.TXT and NP.TXT, Export/BRK.TXT,
# Export/Order/ORDERS.TXT and OG....DAT, Export/ADMINLOG.TXT, Export/MUNTO.TXT,
# Export/TL.TXT and Export/Auction/MONEY.TXT.

dorvik_main="DORVIK32  REPORT PRINTER, VERSION 8.00"

dorvik_shot() {
  rm -f "$raw"/*.png
  kill -USR1 "$dorvik" 2>/dev/null || return 0
  for _ in $(seq 1 50); do compgen -G "$raw/*.png" >/dev/null && break; sleep 0.1; done
  sleep 0.5
  for f in "$raw"/*.png; do [ -f "$f" ] && mv "$f" "$shots/$1-$(basename "$f")"; done
}

# Waits until the transcript holds `count` "PRINTING COMPLETE" boxes.
dorvik_printed() {
  local n=0
  for _ in $(seq 1 100); do
    n=$(grep -c 'text="PRINTING COMPLETE"' "$log/dorvik/boxes.log" 2>/dev/null)
    [ "${n:-0}" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits (bounded) until the transcript holds a box with FIELD (`text` or
# `caption`) equal to TEXT.
dorvik_box_shown() {
  for _ in $(seq 1 100); do
    grep -qF "$1=\"$2\"" "$log/dorvik/boxes.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# dorvik_load_to_file KEY IDLE LOAD LOADED TOFILE EDIT NAME: the dialog of
# KEY (caption IDLE), its Load File button LOAD (the script answers the file
# dialog) until its caption matches LOADED, then "File" (TOFILE) and NAME in
# the out-file edit EDIT.
dorvik_load_to_file() {
  local d=("$build_dir/testing/driver/kdp-drive" --pid "$dorvik" --inspect "$inspect" --timeout-ms 20000)
  "${d[@]}" key "$dorvik_main" "$1" && "${d[@]}" wait-window "$2" 0 &&
    "${d[@]}" press "$2" "$3" && "${d[@]}" wait-window "$4" 0 &&
    "${d[@]}" press "$4" "$5" && sleep 0.5 &&
    "${d[@]}" set-text "$4" "$6" "$7"
}

dorvik_step() {
  mkdir -p "$log/dorvik"
  # The trader logs off first (its script answers the log-off question): kdp
  # writes the day's trade and order files then. Bounded.
  if [ -n "${kdp:-}" ] && kill -0 "$kdp" 2>/dev/null; then
    "$build_dir/testing/driver/kdp-drive" --pid "$kdp" --inspect "$inspect" --timeout-ms 10000 \
      --class NARVWndClass close "" || true
    for _ in $(seq 1 300); do kill -0 "$kdp" 2>/dev/null || break; sleep 0.1; done
  fi
  local folder="$stage/Export/Trade/Normal" file="" f broker orders="" adminlog="" munto="" touchlines money
  for f in $(ls -t "$stage/Export/Order"/Or* 2>/dev/null); do
    case "$f" in *.csv) continue ;; esac
    [ "$(stat -c %s "$f")" -gt 24 ] && { orders="$f"; break; }
  done
  broker=$("$build_dir/testing/generators/kdp-gen-files" "$stage/Export" broker-query-160 --records 12) || return 1
  for f in $(ls -t "$folder"/Tr* 2>/dev/null); do
    [ "$(stat -c %s "$f")" -gt 24 ] && { file="$f"; break; }
  done
  cat >"$log/dorvik/boxes.script" <<EOS
open "LOAD TRADE FILE" -> "$file"
open "LOAD BROKER QUERY FILE" -> "$broker"
"FILE INFORMATION" "File Name : *" -> OK
"Message!" "Printing Complete" -> OK
"Trades Printing" "Do you want to print with Scrip Group*" -> YES
"Broker Query Printing" "Do you want to print with Scrip Group*" -> YES
"* Information" "*Is it Correct?*" -> YES
"INFORMATION" "*Is it Correct?*" -> YES
"TRADES PRINTING" "PRINTING COMPLETE" -> OK
"PRINTING NET POSITION" "PRINTING COMPLETE" -> OK
"PRINTING BRKQRY" "PRINTING COMPLETE" -> OK
EOS
  [ -z "$orders" ] || echo "open \"LOAD ORDERLOG FILE*\" -> \"$orders\"" >>"$log/dorvik/boxes.script"
  [ -z "$orders" ] || echo "open \"LOAD FILE \" -> \"$orders\"" >>"$log/dorvik/boxes.script"
  adminlog=$("$build_dir/testing/generators/kdp-gen-files" "$stage/Export" admin-log --records 3) || return 1
  cat >>"$log/dorvik/boxes.script" <<EOS
open "LOAD ADMIN LOG FILE" -> "$adminlog"
"DO YOU WISH TO CONTINUE" "File Name : *" -> YES
"Success" "Printing Complete" -> OK
"CONVERT" "CONVERSION COMPLETE" -> OK
EOS
  munto=$("$build_dir/testing/generators/kdp-gen-files" "$stage/Export" munto-ct --records 9) || return 1
  cat >>"$log/dorvik/boxes.script" <<EOS
open "LOAD MUNTO TRADES FILE" -> "$munto"
"MUNTO*" "*COMPLETED" -> OK
EOS
  # The touchline report's input is kdp's touchline save of the watch road;
  # the money statement's are a generated "MONY" file and its "OFFS" file.
  touchlines="$stage/Export/WATCH.SAV"
  cp "$repo/testing/e2e/tests/watch_query_road.SAV" "$touchlines" || return 1
  mkdir -p "$stage/Export/Auction"
  money=$("$build_dir/testing/generators/kdp-gen-files" "$stage/Export/Auction" auction-money --records 16) &&
    "$build_dir/testing/generators/kdp-gen-files" "$stage/Export/Auction" auction-offers --records 4 >/dev/null ||
    return 1
  cat >>"$log/dorvik/boxes.script" <<EOS
open "LOAD TOUCHLINE FILE" -> "$touchlines"
open "LOAD AUCTION FILE" -> "$money"
"PRINTING TLINES" "   Printing Complete. " -> OK
"AUCTION REPORT PRINTING" "PRINTING COMPLETE" -> OK
EOS
  KDP_DISPLAY=offscreen QT_QPA_PLATFORM=offscreen KDP_SCREENSHOT_DIR="$raw" KDP_INSPECT="$inspect" \
    KDP_MSGBOX_SCRIPT="$log/dorvik/boxes.script" KDP_MSGBOX_LOG="$log/dorvik/boxes.log" \
    ./dorvik32 2>>"$log/dorvik/dorvik32.log" &
  dorvik=$!
  pids+=("$dorvik")
  local d=("$build_dir/testing/driver/kdp-drive" --pid "$dorvik" --inspect "$inspect" --timeout-ms 20000)
  "${d[@]}" wait-window "$dorvik_main" 0 || return 1
  dorvik_shot dorvik-1-main
  # The position and broker query dialogs, each opened by its key, pictured
  # and closed by the same key.
  local key caption shot
  for key in F2:"NET POSITION PRINTING":dorvik-3-prntnp Ctrl+F2:"SLB POSITION PRINTING":dorvik-4-prntnpret \
    F8:"BROKER QUERY PRINTING":dorvik-5-prntbrkrep F11:"MUNTO NET POSITION PRINTING":dorvik-6-prntnetpos; do
    IFS=: read -r key caption shot <<<"$key"
    "${d[@]}" key "$dorvik_main" "$key" && "${d[@]}" wait-window "$caption" 0 || return 1
    dorvik_shot "$shot"
    "${d[@]}" key "$dorvik_main" "$key" || return 1
  done
  # The quote log (Shift+F12) and order log (command 4049, no key) dialogs.
  "${d[@]}" key "$dorvik_main" Shift+F12 && "${d[@]}" wait-window "Quote Log Printing" 0 || return 1
  dorvik_shot dorvik-9-prntquotelog
  "${d[@]}" key "$dorvik_main" Shift+F12 || return 1
  "${d[@]}" command "$dorvik_main" 4049 && "${d[@]}" wait-window "Order Log Printing" 0 || return 1
  dorvik_shot dorvik-10-prntordlog
  "${d[@]}" command "$dorvik_main" 4049 || return 1
  # F8: the generated broker query by trader, with its net position.
  "${d[@]}" key "$dorvik_main" F8 && "${d[@]}" wait-window "BROKER QUERY PRINTING" 0 &&
    "${d[@]}" press "BROKER QUERY PRINTING" 1209 && "${d[@]}" wait-window "BRKQRY PRINTING - *" 0 &&
    "${d[@]}" press "BRKQRY PRINTING - *" 1046 && "${d[@]}" press "BRKQRY PRINTING - *" 1034 && sleep 0.5 &&
    "${d[@]}" set-text "BRKQRY PRINTING - *" 1036 brk.txt && "${d[@]}" press "BRKQRY PRINTING - *" 1039 || return 1
  dorvik_shot dorvik-8-prntbrkrep-loaded
  "${d[@]}" press "BRKQRY PRINTING - *" 1037 && dorvik_printed 1 || return 1
  echo "demo: the report printer printed $(basename "$broker") to $stage/Export/BRK.TXT"
  "${d[@]}" key "$dorvik_main" F8 || return 1
  # The day's order file, the list of orders.
  if [ -z "$orders" ]; then
    echo "demo: no order file for the order log report"
  else
    "${d[@]}" command "$dorvik_main" 4049 && "${d[@]}" wait-window "Order Log Printing" 0 &&
      "${d[@]}" press "Order Log Printing" 4047 && sleep 0.5 &&
      "${d[@]}" press "Order Log Printing" 1034 && sleep 0.5 &&
      "${d[@]}" set-text "Order Log Printing" 4052 orders.txt || return 1
    dorvik_shot dorvik-11-prntordlog-loaded
    "${d[@]}" press "Order Log Printing" 4048 || return 1
    dorvik_box_shown text "Printing Complete" || true
    echo "demo: the report printer printed $(basename "$orders") to $stage/Export/Order/ORDERS.TXT"
    "${d[@]}" command "$dorvik_main" 4049 || return 1
    # F9: the same order file converted to its proposed "OG....DAT".
    "${d[@]}" key "$dorvik_main" F9 && "${d[@]}" wait-window "CONVERT" 0 || return 1
    dorvik_shot dorvik-12-convert
    "${d[@]}" press "CONVERT" 1209 && "${d[@]}" wait-window "CONVERT - *" 0 || return 1
    dorvik_shot dorvik-13-convert-loaded
    "${d[@]}" press "CONVERT - *" 1151 || return 1
    dorvik_box_shown text "CONVERSION COMPLETE" || true
    echo "demo: the report printer converted $(basename "$orders") under $stage/Export/Order"
    "${d[@]}" key "$dorvik_main" F9 || return 1
  fi
  # Ctrl+F1: the generated action log, its four sections to "adminlog.txt".
  "${d[@]}" key "$dorvik_main" Ctrl+F1 && "${d[@]}" wait-window "Admin Log Printing" 0 || return 1
  dorvik_shot dorvik-14-prntadminlog
  "${d[@]}" press "Admin Log Printing" 1234 && "${d[@]}" wait-window "Printing Admin Log - *" 0 &&
    "${d[@]}" press "Printing Admin Log - *" 1237 && sleep 0.5 &&
    "${d[@]}" set-text "Printing Admin Log - *" 1246 adminlog.txt || return 1
  dorvik_shot dorvik-15-prntadminlog-loaded
  "${d[@]}" press "Printing Admin Log - *" 1240 || return 1
  dorvik_box_shown caption "Success" || true
  echo "demo: the report printer printed $(basename "$adminlog") to $stage/Export/ADMINLOG.TXT"
  "${d[@]}" key "$dorvik_main" Ctrl+F1 || return 1
  # F10: the MUNTO dialog, then a generated "CT..." trades list with its net
  # position to "munto.txt".
  "${d[@]}" key "$dorvik_main" F10 && "${d[@]}" wait-window "MUNTO TRADES PRINTING" 0 || return 1
  dorvik_shot dorvik-16-prntcfrs
  "${d[@]}" press "MUNTO TRADES PRINTING" 4002 && "${d[@]}" wait-window "MUNTO TRADES PRINTING  *" 0 &&
    "${d[@]}" press "MUNTO TRADES PRINTING  *" 4007 && sleep 0.5 &&
    "${d[@]}" set-text "MUNTO TRADES PRINTING  *" 4008 munto.txt &&
    "${d[@]}" press "MUNTO TRADES PRINTING  *" 4015 || return 1
  dorvik_shot dorvik-17-prntcfrs-loaded
  "${d[@]}" press "MUNTO TRADES PRINTING  *" 4003 || return 1
  dorvik_box_shown text " TRADES PRINTING COMPLETED" || true
  echo "demo: the report printer printed $(basename "$munto") to $stage/Export/MUNTO.TXT"
  "${d[@]}" key "$dorvik_main" F10 || return 1
  # The six dialogs of the text and auction files, each opened by its key
  # (command 40033 for the delivery forms), pictured and closed again.
  local k
  for k in F4:"TOUCHLINES PRINTING":dorvik-18-prnttline F5:"TRADER LIMITS PRINTING":dorvik-19-prnttrdlm \
    F6:"6A7A REPORT PRINTING":dorvik-20-prntsixasevena F7:"BREAKUP DATA PRINTING":dorvik-21-prntbrkup \
    F3:"AUCTION REPORT PRINTING":dorvik-22-aucrpt; do
    IFS=: read -r key caption shot <<<"$k"
    "${d[@]}" key "$dorvik_main" "$key" && "${d[@]}" wait-window "$caption" 0 || return 1
    dorvik_shot "$shot"
    "${d[@]}" key "$dorvik_main" "$key" || return 1
  done
  "${d[@]}" command "$dorvik_main" 40033 && "${d[@]}" wait-window "Delivery Statement Printing" 0 || return 1
  dorvik_shot dorvik-23-delv
  "${d[@]}" command "$dorvik_main" 40033 || return 1
  # F4: kdp's saved touchline window (the watch road's golden save) by
  # "Scrip ID" to "tl.txt".
  dorvik_load_to_file F4 "TOUCHLINES PRINTING" 1204 "TLINES PRINTING - *" 1065 1063 tl.txt || return 1
  dorvik_shot dorvik-24-prnttline-loaded
  "${d[@]}" press "TLINES PRINTING - *" 1071 || return 1
  dorvik_box_shown text "   Printing Complete. " || true
  echo "demo: the report printer printed $(basename "$touchlines") to $stage/Export/TL.TXT"
  "${d[@]}" key "$dorvik_main" F4 || return 1
  # F3: the generated money statement with its offer status part to "money.txt".
  dorvik_load_to_file F3 "AUCTION REPORT PRINTING" 1201 "AUCTION PRINTING - *" 1167 1166 money.txt || return 1
  dorvik_shot dorvik-25-aucrpt-loaded
  "${d[@]}" press "AUCTION PRINTING - *" 1173 && dorvik_printed 2 || return 1
  echo "demo: the report printer printed $(basename "$money") to $stage/Export/Auction/MONEY.TXT"
  "${d[@]}" key "$dorvik_main" F3 || return 1
  [ -n "$file" ] || { echo "demo: no trade file with records for the report printer"; return 1; }
  dorvik_load_to_file F1 "TRADES PRINTING" 1199 "TRADES PRINTING - *" 1011 1013 trades.txt &&
    "${d[@]}" press "TRADES PRINTING - *" 1020 || return 1
  dorvik_shot dorvik-2-prntrpt
  "${d[@]}" press "TRADES PRINTING - *" 1015 || return 1
  dorvik_printed 3 || return 1
  echo "demo: the report printer printed $(basename "$file") to $folder/TRADES.TXT"
  "${d[@]}" key "$dorvik_main" F1 || return 1
  # F2: the same file's client-wise net position.
  dorvik_load_to_file F2 "NET POSITION PRINTING" 1134 "PRINTING NETPOSITION- *" 1143 1144 np.txt || return 1
  dorvik_shot dorvik-7-prntnp-loaded
  "${d[@]}" press "PRINTING NETPOSITION- *" 1147 && dorvik_printed 4 || return 1
  echo "demo: the report printer printed $(basename "$file")'s net position to $folder/NP.TXT"
  "${d[@]}" key "$dorvik_main" F2 || return 1
  "${d[@]}" close "$dorvik_main" || kill "$dorvik" 2>/dev/null || true
}
