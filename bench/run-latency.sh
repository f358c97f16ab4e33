#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the desktop benchmarks, each in a virtual X session of its own, and prints one
# table: hotkey to the dimmed frozen image on screen for Glimra and Flameshot at 1920x1080 and
# 3840x2160, the first capture after start, start -> ready, where Glimra's time goes, memory and
# CPU after many 4K captures, and copy and save beside Flameshot (a 1600x1000 area at 1080p, the
# whole screen at 4K), both programs at rest and the cost of each of Glimra's pins. The hotkey,
# start and copy parts run again with both programs limited to two cores (taskset), as a
# machine with two cores has them.
#   bench/run-latency.sh [--runs N] [--copy-runs N] [--memory-runs N] [--no-probe] [--no-2cores]
#                        [--build DIR]
# Figures only: nothing here passes or fails on a time. Full logs go to DIR/latency-results/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
runs=10 copy_runs=5 memory_runs=30 probe=1 two=1 build="$root/build/bench"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --copy-runs) copy_runs=$2; shift 2 ;;
    --memory-runs) memory_runs=$2; shift 2 ;;
    --no-probe) probe=0; shift ;;
    --no-2cores) two=0; shift ;;
    --build) build=$2; shift 2 ;;
    *) echo "run-latency.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target glimra bench_hotkey_latency bench_capture_split \
  bench_start_ready bench_copy_save glimra_bench_probe >/dev/null
logs="$build/latency-results"
mkdir -p "$logs"
rm -f "$logs"/*.log

session() {  # session SIZE MODE LOG [args...]
  local size=$1 mode=$2 log=$3
  shift 3
  echo "running $mode at $size${BENCH_CORES:+ on cores $BENCH_CORES} ..." >&2
  if ! "$root/scripts/xsession" --size "$size" -- "$here/session.sh" "$mode" "$build" "$@" \
      >"$logs/$log" 2>"$logs/${log%.log}.err"; then
    echo "  $mode at $size failed; see $logs/$log and ${log%.log}.err" >&2
  fi
}
# The same part with both programs on two cores; its log's name says so.
two_cores() {  # two_cores SIZE MODE LOG [args...]
  [ $two = 1 ] || return 0
  local size=$1 mode=$2 log=$3
  shift 3
  BENCH_CORES=0,1 session "$size" "$mode" "${log%.log}-2cores.log" "$@"
}

for size in 1920x1080 3840x2160; do
  session "$size" latency "latency-$size.log" --runs "$runs"
  two_cores "$size" latency "latency-$size.log" --runs "$runs" --targets glimra,flameshot-tray
  [ $probe = 1 ] && session "$size" probe "probe-$size.log" --runs "$runs"
  # Each round starts both programs afresh: start -> ready, and the first capture at readiness.
  session "$size" start "start-$size.log" --runs "$runs"
  two_cores "$size" start "start-$size.log" --runs "$runs"
done
# Both at rest after their start, and Glimra's pins one by one.
session 3840x2160 rest rest-3840x2160.log --pins 3
# Memory and CPU after many captures at 4K, both programs in the same session.
session 3840x2160 latency resources-3840x2160.log --runs "$memory_runs" \
  --targets glimra,flameshot-tray
# Copy and save beside Flameshot: a 1600 x 1000 area on the 1080p screen, the whole 4K screen.
session 1920x1080 copy-save copy-save-1920x1080.log --runs "$copy_runs" --areas 1600x1000
two_cores 1920x1080 copy-save copy-save-1920x1080.log --runs "$copy_runs" --areas 1600x1000
session 3840x2160 copy-save copy-save-3840x2160.log --runs "$copy_runs" --areas full
two_cores 3840x2160 copy-save copy-save-3840x2160.log --runs "$copy_runs" --areas full
[ $probe = 1 ] && session 3840x2160 copy-save-probe copy-save-probe.log --runs "$copy_runs" \
  --areas full

"$here/latency-table.sh" "$logs"
