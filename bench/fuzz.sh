#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the paths that take page input (PNG decoding, the bridge message and its arguments,
# the image-protocol routing) with libFuzzer from Debian's clang, each for a bounded time,
# and prints what each run did. Seeds are in bench/fuzz/seeds/<target>; what a run finds
# goes to build/fuzz/corpus, a crash to build/fuzz/crash-<target>-*. The test command runs it
# for a few seconds a target, so that the targets keep building and running.
#   bench/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz"
mkdir -p "$out"
# The targets come from the fuzz preset: the core library as the program builds it, with clang.
command -v clang++-16 >/dev/null || { echo "fuzz: clang++-16 is missing (scripts/setup test)" >&2; exit 2; }
cd "$root"
cmake --preset fuzz >"$out/configure.log" 2>&1 ||
  { echo "fuzz: configuring failed (see $out/configure.log)" >&2; exit 1; }
cmake --build "$out" -j"$(nproc)" >"$out/build.log" 2>&1 ||
  { echo "fuzz: building failed (see $out/build.log)" >&2; exit 1; }

status=0
printf '%-12s %10s %12s %8s  %s\n' target seconds runs corpus result
for target in png bridge image_route; do
  binary="$out/bench/fuzz/fuzz_$target"
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  log="$out/$target.log"
  set +e
  "$binary" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$out/crash-$target-" "$corpus" "$root/bench/fuzz/seeds/$target" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  files=$(ls "$corpus" | wc -l)
  result=ok
  if [ $rc -ne 0 ]; then result="FAILED (see $log)"; status=1; fi
  printf '%-12s %10s %12s %8s  %s\n' "$target" "$seconds" "$runs" "$files" "$result"
done
exit $status
