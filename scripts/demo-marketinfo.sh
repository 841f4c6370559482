# shellcheck shell=bash disable=SC2154
# The demo's market information step, sourced by scripts/demo once the
# market watch is open (its variables $log, $stage, and its functions
# snapshot, with "drive" the window driver on kdp).
#
# Ctrl+F1's command (130) shows "Scrip Help" with an equity's code typed in
# its code list (picture marketinfo-1-scrip-help); command 120 shows "Deeper
# Market View" of that scrip with the older host's ten rows a side
# (marketinfo-2-deeper-market); 1421 shows "INDEX    DETAILS" with every
# index of the staged master and the feed's values (marketinfo-3-index); the
# main window's picture of that moment (marketinfo-3-index-NARVWndClass-*)
# holds the index ticker and the all-indices strip; 1420 shows "News
# Headlines" with the feed's headlines below "ALL VRX NEWS"
# (marketinfo-4-news). Each window is closed again after its picture.

# Waits (bounded) until list ID of WINDOW has at least N rows.
marketinfo_rows() {
  for _ in $(seq 1 100); do
    [ "$("${drive[@]}" rows "$1" "$2" 2>/dev/null | grep -c .)" -ge "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

marketinfo_step() {
  local help="Scrip Help" deeper="Deeper Market View" index="INDEX    DETAILS" news="News Headlines"
  local master code failed=""
  master=$(compgen -G "$stage/Master files/SCRIP_*.TXT" | tail -1)
  code=$(awk -F'|' '$5 ~ /^1-/ && $7 == "A" && ($1 < 600000 || $1 >= 700000) { print $1; exit }' "$master" 2>/dev/null)
  if [ -n "$code" ] && { "${drive[@]}" --class NARVWndClass command "" 130 &&
    "${drive[@]}" wait-window "$help" 178 &&
    "${drive[@]}" type "$help" 178 "$code"; } >>"$log/drive.out" 2>&1; then
    for _ in $(seq 1 50); do
      [ -n "$("${drive[@]}" text "$help" 1911 2>/dev/null | tr -d ' ')" ] && break
      sleep 0.1
    done
    snapshot marketinfo-1-scrip-help
    market="${market:-}; scrip help: $code, lot \"$("${drive[@]}" text "$help" 1911 2>/dev/null)\""
  else
    failed="$failed scrip-help"
  fi
  if { "${drive[@]}" --class NARVWndClass command "" 120 &&
    "${drive[@]}" wait-window "$deeper" 1346; } >>"$log/drive.out" 2>&1; then
    marketinfo_rows "$deeper" 1346 1 || true
    snapshot marketinfo-2-deeper-market
    market="${market:-}; deeper market: $("${drive[@]}" rows "$deeper" 1346 2>/dev/null | grep -c . || true) row(s)"
    "${drive[@]}" close "$deeper" >>"$log/drive.out" 2>&1 || true
  else
    failed="$failed deeper-market"
  fi
  "${drive[@]}" close "$help" >>"$log/drive.out" 2>&1 || true
  if { "${drive[@]}" --class NARVWndClass command "" 1421 &&
    "${drive[@]}" wait-window "$index"; } >>"$log/drive.out" 2>&1; then
    sleep 1
    snapshot marketinfo-3-index
    "${drive[@]}" close "$index" >>"$log/drive.out" 2>&1 || true
  else
    failed="$failed index"
  fi
  if { "${drive[@]}" --class NARVWndClass command "" 1420 &&
    "${drive[@]}" wait-window "$news" 453; } >>"$log/drive.out" 2>&1; then
    marketinfo_rows "$news" 453 2 || true
    snapshot marketinfo-4-news
    market="${market:-}; news: $("${drive[@]}" rows "$news" 453 2>/dev/null | grep -c . || true) row(s)"
    "${drive[@]}" close "$news" >>"$log/drive.out" 2>&1 || true
  else
    failed="$failed news"
  fi
  [ -z "$failed" ] || { echo "demo: the market information windows that did not open:$failed (see $log/drive.out)"; return 1; }
}
