#!/usr/bin/env bash
# kdp's CPU while it waits, with nothing changing: a staged installation's
# real kdp (its companions Zelm, Kolvin and Gaqd started as always) runs to
# its "System Access" box, which waits for a person; then its CPU time
# (utime + stime from /proc/<pid>/stat) is read over KDP_IDLE_SECONDS (5) in
# each display mode, off screen and headless. Nothing connects anywhere: no
# exchange is started.
#   KDP_BUILD_DIR=build-render bench/kdp_idle_cpu.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${KDP_BUILD_DIR:-build}" && pwd)
seconds=${KDP_IDLE_SECONDS:-5}
work=$(mktemp -d)
kdp=
cleanup() {
  [ -z "$kdp" ] || kill "$kdp" 2>/dev/null || true
  [ -z "$kdp" ] || wait "$kdp" 2>/dev/null || true
  # Companions of a kdp that had to be ended, by the ids it logged.
  for f in "$work"/*.log; do
    [ -f "$f" ] || continue
    for pid in $(sed -n 's/.*started .* (process \([0-9]*\)).*/\1/p' "$f"); do kill "$pid" 2>/dev/null || true; done
  done
  rm -rf "$work"
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
cpu_seconds() {  # utime + stime, fields 14 and 15 after the command's parentheses
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  echo "${stat##*) }" | awk -v t="$ticks" '{printf "%.2f", ($12 + $13) / t}'
}

"$build_dir/testing/stager/kdp-stage" "$work/stage" --demo >"$work/stage.out" 2>&1 ||
  { echo "kdp_idle_cpu: staging failed:"; cat "$work/stage.out"; exit 1; }
# shellcheck disable=SC1091
source "$work/stage/stage.env"

for mode in offscreen headless; do
  log="$work/kdp-$mode.log"
  (cd "$work/stage" && KDP_NAMESPACE="idle$$$mode" KDP_DISPLAY=$mode QT_QPA_PLATFORM=offscreen exec ./kdp Narv.ini) \
    2>"$log" &
  kdp=$!
  for _ in $(seq 1 600); do
    grep -q "start-up complete" "$log" 2>/dev/null && break
    kill -0 "$kdp" 2>/dev/null || { echo "kdp_idle_cpu: kdp ended:"; tail -5 "$log"; exit 1; }
    sleep 0.1
  done
  grep -q "start-up complete" "$log" || { echo "kdp_idle_cpu: kdp did not start"; exit 1; }
  sleep 1  # the box is up and painted
  before=$(cpu_seconds "$kdp")
  sleep "$seconds"
  after=$(cpu_seconds "$kdp")
  echo "kdp $mode: start-up $before s CPU; idle $(awk -v a="$after" -v b="$before" 'BEGIN{printf "%.2f", a - b}') s CPU in ${seconds} s"
  kill "$kdp" 2>/dev/null || true
  wait "$kdp" 2>/dev/null || true
  kdp=
done
