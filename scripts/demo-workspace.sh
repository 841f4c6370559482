# shellcheck shell=bash disable=SC2154
# The demo's workspace station, sourced by scripts/demo (off screen only,
# after the deliveries station; its variables $build_dir, $log, $shots,
# $pids, $wait_seconds, KDP_NAMESPACE and its function snapshot).
#
# An installation (build/demo-workspace) staged for the sample trader (101
# of member 1001: the exchange's other traders have other user categories
# or no log-on), a second workstation of his. The trader takes the log-on details ("Logon Details" OK), opens the
# market watch (1405), order entry (1406), time and sale (8085) and the
# trades window (1418) and saves the workspace (9005: "Workspace Profiled
# Saved Successfully", PROFILE/Wrkspc1001_101.ini). Its kdp is ended and
# started again; after the log-on details' OK the workspace is loaded and
# the four windows reopen, the trades window through the restore thread.
# Pictures:
#   workspace-1-saved      the four windows as saved
#   workspace-2-restored   the restored session after the restart
# The station is ended at the end.

# shellcheck source=scripts/demo-station.sh
source "$repo/scripts/demo-station.sh"

workspace_start() {
  station_stage || return 1
  cat >"$station_log/boxes.script" <<'EOF'
"! Warning !" "Connection to * failed.*" -> YES
"!Error!" "* Limits Download Failed*" -> YES
"NARV" "Are you sure you want to logoff?" -> YES
dialog "!! Message !!" -> 9123
EOF
  station_launch
  station_ready
}

# The caption of the shown log-on details window, from the screen's dump.
workspace_details_caption() {
  station_drive dump | grep -a 'template="LOGONDETAILS"' | grep -a ' visible=1 ' | head -1 |
    sed -n 's/^ *window hwnd=[^ ]* class="[^"]*" text="\([^"]*\)".*/\1/p'
}

# The log-on details' OK, which loads the saved workspace of a category-0 trader.
workspace_take_details() {
  local caption=""
  for _ in $(seq 1 100); do
    caption=$(workspace_details_caption)
    [ -n "$caption" ] && break
    sleep 0.2
  done
  [ -n "$caption" ] || { echo "no log-on details window" >>"$station_log/drive.out"; return 1; }
  station_drive press "$caption" 424
}

# The four windows and the save.
workspace_save() {
  local command
  workspace_take_details || return 1
  for command in 1405 1406 8085 1418; do
    station_drive --class NARVWndClass command "" "$command" || return 1
  done
  station_drive wait-window "Time & Sale (Right Click)" || return 1
  # 9005 is given back once the log-on's downloads are done: tried until the box says so.
  for _ in $(seq 1 30); do
    station_drive --class NARVWndClass command "" 9005 || true
    for _ in $(seq 1 10); do
      grep -q "Workspace Profiled Saved Successfully" "$station_log/boxes.log" 2>/dev/null && break 2
      sleep 0.1
    done
  done
  grep -q "Workspace Profiled Saved Successfully" "$station_log/boxes.log" 2>/dev/null || return 1
  station_shot 1-saved
  station_outcome="$station_outcome; saved $(grep -c '^\[' "$station_folder/PROFILE/Wrkspc1001_101.ini") window pair(s)"
}

# A fresh kdp: the log-on, the details' OK and the restore.
workspace_restore() {
  local main
  station_end
  station_launch
  grep -q "session ready" "$station_log/kdp.log" || { echo "the second session did not become ready" >>"$station_log/drive.out"; return 1; }
  workspace_take_details || return 1
  for _ in $(seq 1 300); do
    main=$(station_drive --class NARVWndClass text "")
    case $main in *"Please wait...Loading Workspace"*) ;; *"Mem/Trader-[1001/101]"*) break ;; esac
    sleep 0.1
  done
  station_drive wait-window "Time & Sale (Right Click)" || return 1
  # A few seconds of the market for the restored market watch.
  sleep 3
  station_shot 2-restored
  station_outcome="$station_outcome; restored: \"$main\""
}

workspace_step() {
  station_begin workspace 101 "workspace station's" "workspace station (trader 101)"
  local failed="" step
  if workspace_start; then
    for step in workspace_save workspace_restore; do
      "$step" || { failed=" ${step#workspace_}"; break; }
    done
  else
    failed=" start"
  fi
  station_finish "$failed"
}
