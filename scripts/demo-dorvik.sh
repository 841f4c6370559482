# shellcheck shell=bash disable=SC2154
# The demo's report printer step, sourced by scripts/demo (off screen only)
# with its variables ($repo, $build_dir, $stage, $log, $shots, $raw, $inspect,
# $pids, KDP_NAMESPACE).
#
# dorvik32 started by hand in the staged installation: F1 opens "TRADES
# PRINTING", Load File takes the day's trade file (the newest "Tr..." with
# records under Export/Trade/Normal; the open-file dialog is answered by the
# step's script), "File" "trades.txt" with its net position, Print, Yes to
# the questions, "PRINTING COMPLETE". Pictures: dorvik-1-main (the main window
# with its toolbar), dorvik-2-prntrpt (the dialog with the file loaded),
# dorvik-3-prntnp, dorvik-4-prntnpret and dorvik-5-prntbrkrep (F2's, Ctrl+F2's
# and F8's dialogs, taken first, whether or not the day has a file); the
# report lands as Export/Trade/Normal/TRADES.TXT.

dorvik_main="DORVIK32  REPORT PRINTER, VERSION 8.00"

dorvik_shot() {
  rm -f "$raw"/*.png
  kill -USR1 "$dorvik" 2>/dev/null || return 0
  for _ in $(seq 1 50); do compgen -G "$raw/*.png" >/dev/null && break; sleep 0.1; done
  sleep 0.5
  for f in "$raw"/*.png; do [ -f "$f" ] && mv "$f" "$shots/$1-$(basename "$f")"; done
}

dorvik_step() {
  mkdir -p "$log/dorvik"
  local folder="$stage/Export/Trade/Normal" file="" f
  for f in $(ls -t "$folder"/Tr* 2>/dev/null); do
    [ "$(stat -c %s "$f")" -gt 24 ] && { file="$f"; break; }
  done
  cat >"$log/dorvik/boxes.script" <<EOS
open "LOAD TRADE FILE" -> "$file"
"Trades Printing" "Do you want to print with Scrip Group*" -> YES
"* Information" "*Is it Correct?*" -> YES
"TRADES PRINTING" "PRINTING COMPLETE" -> OK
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
    F8:"BROKER QUERY PRINTING":dorvik-5-prntbrkrep; do
    IFS=: read -r key caption shot <<<"$key"
    "${d[@]}" key "$dorvik_main" "$key" && "${d[@]}" wait-window "$caption" 0 || return 1
    dorvik_shot "$shot"
    "${d[@]}" key "$dorvik_main" "$key" || return 1
  done
  [ -n "$file" ] || { echo "demo: no trade file with records for the report printer"; return 1; }
  "${d[@]}" key "$dorvik_main" F1 && "${d[@]}" wait-window "TRADES PRINTING" 0 &&
    "${d[@]}" press "TRADES PRINTING" 1199 && "${d[@]}" wait-window "TRADES PRINTING - *" 0 &&
    "${d[@]}" press "TRADES PRINTING - *" 1011 && sleep 0.5 &&
    "${d[@]}" set-text "TRADES PRINTING - *" 1013 trades.txt &&
    "${d[@]}" press "TRADES PRINTING - *" 1020 || return 1
  dorvik_shot dorvik-2-prntrpt
  "${d[@]}" press "TRADES PRINTING - *" 1015 || return 1
  for _ in $(seq 1 100); do grep -q 'text="PRINTING COMPLETE"' "$log/dorvik/boxes.log" 2>/dev/null && break; sleep 0.1; done
  grep -q 'text="PRINTING COMPLETE"' "$log/dorvik/boxes.log" || return 1
  echo "demo: the report printer printed $(basename "$file") to $folder/TRADES.TXT"
  "${d[@]}" close "$dorvik_main" || kill "$dorvik" 2>/dev/null || true
}
