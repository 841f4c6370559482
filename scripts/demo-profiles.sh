# shellcheck shell=bash disable=SC2154
# The demo's profiles step, sourced by scripts/demo after the trader's order
# steps (its variables $log, and its functions snapshot, with "drive" the
# window driver on kdp).
#
# The toolbar's Profiles button (1427) shows the strip of profile buttons;
# each page is pictured and closed again: "&Alerts" (picture
# profiles-1-alerts), "C&olumns" (profiles-2-columns), "&Colours"
# (profiles-3-colours), "C&lients" (profiles-4-clients), "S&ettings"
# ("Configuration Settings", profiles-5-settings) and "O&rder" ("Order Entry
# Settings", profiles-6-order); then "&Scrips" (1813) shows "Scrip Profiling",
# where segment "DERIVATIVE", "Stock Option" and the first stock, "S&earch",
# list that stock's options (profiles-7-scrip-profiling; closed unapplied).

profiles_page() {
  local button="$1" caption="$2" picture="$3"
  "${drive[@]}" press "" "$button" >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "$caption" >>"$log/drive.out" 2>&1 || return 1
  snapshot "$picture"
  "${drive[@]}" close "$caption" >>"$log/drive.out" 2>&1 || true
  # The close is the page's own work: the strip's buttons come back once it
  # is done (bounded: five seconds).
  local _try
  for _try in $(seq 1 50); do
    [ "$("${drive[@]}" enabled "" 1576 2>/dev/null)" = "1" ] && return 0
    sleep 0.1
  done
  return 1
}

profiles_step() {
  "${drive[@]}" --class NARVWndClass command "" 1427 >>"$log/drive.out" 2>&1 &&
    "${drive[@]}" wait-window "" 1576 >>"$log/drive.out" 2>&1 || return 1
  profiles_page 1576 "ALERTS PROFILE" profiles-1-alerts || return 1
  profiles_page 1577 "Column Profiling" profiles-2-columns || return 1
  profiles_page 1575 "Colour Profiling" profiles-3-colours || return 1
  profiles_page 1921 "Client Profiling" profiles-4-clients || return 1
  profiles_page 9042 "Configuration Settings" profiles-5-settings || return 1
  profiles_page 9150 "Order Entry Settings" profiles-6-order || return 1
  market="${market:-}; profiles: six pages pictured"
  profiles_scrip_search || { echo "demo: \"Scrip Profiling\" showed no search result (see $log/drive.out)"; return 1; }
}

# "Scrip Profiling" with a search result, closed without "A&pply".
profiles_scrip_search() {
  local w="Scrip Profiling" status=""
  { "${drive[@]}" press "" 1813 && "${drive[@]}" wait-window "$w" 9226 &&
    "${drive[@]}" choose "$w" 9209 2 && "${drive[@]}" choose "$w" 9211 4 &&
    "${drive[@]}" choose "$w" 9214 1 && "${drive[@]}" press "$w" 9216; } >>"$log/drive.out" 2>&1 || return 1
  for _ in $(seq 1 100); do
    status=$("${drive[@]}" text "$w" 9235 2>/dev/null || true)
    case $status in *"Record(s) filtered."*) break ;; esac
    sleep 0.1
  done
  snapshot profiles-7-scrip-profiling
  market="${market:-}; scrip profiling: \"$status\""
  "${drive[@]}" close "$w" >>"$log/drive.out" 2>&1 || true
  case $status in *"Record(s) filtered."*) return 0 ;; esac
  echo "no search result in \"$w\": \"$status\"" >>"$log/drive.out"
  return 1
}
