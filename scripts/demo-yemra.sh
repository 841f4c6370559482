# shellcheck shell=bash disable=SC2154
# The demo's yemra step, sourced by scripts/demo (off screen only) with its
# variables ($repo, $build_dir, $stage, $log, $server, $shots, $raw,
# $inspect, $pids, KDP_NAMESPACE).
#
# yemra, the download program, started by hand in the staged installation as
# a user starts it, against the demo's download host: DRIVEBOX "C" and
# GENERAL, the scrip master brought forward by its increment (code 13) and a
# file the host lacks (FAILBOX's list); then a SETTLEMENT download: the
# host's "SETTMENU", SETTLBOX for the sample broker 123, the password checked
# by the test password server, the FTP log-in on the settlement host
# (127.0.0.3, on the download host's port) and the settlement menu.
# Pictures: yemra-1-mainbox, yemra-2-settlbox, yemra-3-settlement-menu; the
# failed files as text. FAILBOX shows only while the right button is held on
# the downloaded-files list, an input the window driver does not give, so its
# picture is the yemra tests' (yemra_tests, ScreenshotsOfMainBoxAndFailBox).

yemra_main="YEMRA32   DOWNLOAD PROGRAM FOR WINDOWS 2000, VERSION 8.00"

# Waits (bounded) until a file is not empty.
yemra_wait_file() {
  for _ in $(seq 1 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Asks yemra for its screen and moves the pictures into $shots as $2-*.
yemra_shot() {
  rm -f "$raw"/*.png
  kill -USR1 "$1" 2>/dev/null || return 0
  for _ in $(seq 1 50); do compgen -G "$raw/*.png" >/dev/null && break; sleep 0.1; done
  sleep 0.5
  for f in "$raw"/*.png; do [ -f "$f" ] && mv "$f" "$shots/$2-$(basename "$f")"; done
}

# Starts yemra in the staged folder and answers DRIVEBOX: drive C and the
# kind of download (GENERAL, or SETTLEMENT with "settlement"). Sets $yemra
# and $ydrive.
yemra_start() {
  KDP_DISPLAY=offscreen QT_QPA_PLATFORM=offscreen KDP_SCREENSHOT_DIR="$raw" KDP_INSPECT="$inspect" \
    KDP_MSGBOX_LOG="$log/yemra/boxes.log" KDP_SETTLEMENT_PORT="$yemra_password_port" KDP_FTP_PORT="$yemra_ftp_port" \
    ./yemra 2>>"$log/yemra/yemra.log" &
  yemra=$!
  pids+=("$yemra")
  ydrive=("$build_dir/testing/driver/kdp-drive" --pid "$yemra" --inspect "$inspect" --timeout-ms 20000)
  "${ydrive[@]}" --class "#32770" wait-window "" 1002 &&
    "${ydrive[@]}" --class "#32770" set-text "" 1000 C &&
    { [ "${1:-}" != settlement ] || "${ydrive[@]}" --class "#32770" press "" 1062; } &&
    "${ydrive[@]}" --class "#32770" press "" 1002 &&
    "${ydrive[@]}" wait-text "$yemra_main" 1000 "Double Click To Download Files"
}

# EXIT, and waits (bounded) for the program to end.
yemra_exit() {
  "${ydrive[@]}" press "$yemra_main" 1006 || true
  for _ in $(seq 1 100); do kill -0 "$yemra" 2>/dev/null || return 0; sleep 0.1; done
  kill "$yemra" 2>/dev/null || true
}

yemra_step() {
  mkdir -p "$log/yemra"
  # The download host's tree served for yemra alone (its own port and
  # journal), and the settlement host's tree (kdp-download-tree wrote it next
  # to it) on its own loopback address at the same port: yemra has one FTP
  # port for every host.
  /usr/bin/python3 "$repo/testing/downloads/download_server.py" --root "$server/root" --users-file "$server/users" \
    --port-file "$log/yemra/host.port" --upload-folder "$log/yemra/uploads" --journal "$log/yemra/host.journal" \
    --max-seconds 3600 >"$log/yemra/host.out" 2>&1 &
  pids+=($!)
  yemra_wait_file "$log/yemra/host.port" || { echo "demo: yemra's download host did not start"; return 1; }
  yemra_ftp_port=$(cat "$log/yemra/host.port")
  /usr/bin/python3 "$repo/testing/downloads/download_server.py" --root "$server/settlement/root" \
    --users-file "$server/settlement/users" --address 127.0.0.3 --port "$yemra_ftp_port" \
    --port-file "$log/yemra/ftp.port" --upload-folder "$log/yemra/uploads" --journal "$log/yemra/ftp.journal" \
    --max-seconds 3600 >"$log/yemra/ftp.out" 2>&1 &
  pids+=($!)
  yemra_wait_file "$log/yemra/ftp.port" || { echo "demo: the settlement host did not start"; return 1; }
  "$build_dir/testing/exchange/settlement/kdp-settlement-server" --port-file "$log/yemra/password.port" \
    >"$log/yemra/password.out" 2>&1 &
  pids+=($!)
  yemra_wait_file "$log/yemra/password.port" || { echo "demo: the password server did not start"; return 1; }
  yemra_password_port=$(awk '$1 == "SETTLEMENT" { print $2 }' "$log/yemra/password.port")
  cp "$build_dir/install/yemra" "$stage/yemra"
  mkdir -p "$stage/S"

  # GENERAL: code 13 (row 0), then the file the host lacks (row 3).
  yemra_start >>"$log/drive.out" 2>&1 || { echo "demo: yemra did not open its menu (see $log/drive.out)"; return 1; }
  { "${ydrive[@]}" double-click-row "$yemra_main" 1005 0 &&
    "${ydrive[@]}" wait-text "$yemra_main" 1000 "Double click to download files" &&
    "${ydrive[@]}" double-click-row "$yemra_main" 1005 3 &&
    "${ydrive[@]}" wait-text "$yemra_main" 1000 "File Download Failed : MISSING.TXT"; } >>"$log/drive.out" 2>&1 ||
    echo "demo: yemra's downloads did not run (see $log/drive.out)"
  yemra_shot "$yemra" yemra-1-mainbox
  # The downloaded-files list is owner-drawn: its names come from yemra's dump.
  yemra_outcome="yemra downloaded: $("${ydrive[@]}" dump 2>/dev/null | grep -o 'downloaded [^ ]* size=[0-9]*' |
    sed 's/^downloaded //' | tr '\n' ' ')"
  yemra_outcome="$yemra_outcome; FAILBOX lists: $("${ydrive[@]}" rows "YEMRA32 Version 8.00 " 1027 2>/dev/null |
    cut -f2 | tr '\n' ' ')"
  yemra_exit >>"$log/drive.out" 2>&1

  # SETTLEMENT: the log-in item of "SETTMENU", SETTLBOX filled in.
  yemra_start settlement >>"$log/drive.out" 2>&1 || { echo "demo: yemra did not open the settlement menu (see $log/drive.out)"; return 1; }
  if { "${ydrive[@]}" double-click-row "$yemra_main" 1005 0 &&
    "${ydrive[@]}" --class "#32770" wait-window "" 1009 &&
    "${ydrive[@]}" --class "#32770" set-text "" 1000 S &&
    "${ydrive[@]}" --class "#32770" set-text "" 1001 123 &&
    printf '%s\n' "Setl@123" | "${ydrive[@]}" --class "#32770" set-text "" 1002 -; } >>"$log/drive.out" 2>&1; then
    yemra_shot "$yemra" yemra-2-settlbox
    { "${ydrive[@]}" --class "#32770" press "" 1009 &&
      "${ydrive[@]}" wait-text "$yemra_main" 1000 "Double click to download files"; } >>"$log/drive.out" 2>&1 ||
      echo "demo: the settlement log-in did not end (see $log/drive.out)"
    yemra_shot "$yemra" yemra-3-settlement-menu
    yemra_outcome="$yemra_outcome; the settlement host served: $(grep -c '^RETR' "$log/yemra/ftp.journal" 2>/dev/null ||
      echo 0) file(s)"
  else
    echo "demo: SETTLBOX did not open (see $log/drive.out)"
  fi
  yemra_exit >>"$log/drive.out" 2>&1
  echo "demo: $yemra_outcome"
}
