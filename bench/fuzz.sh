#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the paths that take page input (PNG decoding, the bridge message and its arguments,
# the image-protocol routing) with libFuzzer from Debian's clang, each for a bounded time,
# and prints what each run did. Seeds are in bench/fuzz/seeds/<target>; what a run finds
# goes to build/fuzz/corpus, a crash to build/fuzz/crash-<target>-*.
#   bench/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz"
mkdir -p "$out"
# Clang 16 is the first of Debian's that compiles libstdc++ 12's std::expected (conditionally
# trivial members), though it does not yet announce the concepts level the header asks for.
cxx=clang++-16
command -v $cxx >/dev/null || { echo "fuzz: $cxx is missing (scripts/setup fuzz)" >&2; exit 2; }
flags=(-std=c++2b -O1 -g -U__cpp_concepts -D__cpp_concepts=202002L
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/native/src" $(pkg-config --cflags spng nlohmann_json))
libs=($(pkg-config --libs spng))
core=("$root"/native/src/core/png.cpp "$root"/native/src/core/commands.cpp
      "$root"/native/src/core/bridge_message.cpp "$root"/native/src/core/image_protocol.cpp)

status=0
printf '%-12s %10s %12s %8s  %s\n' target seconds runs corpus result
for target in png bridge image_route; do
  binary="$out/fuzz_$target"
  $cxx "${flags[@]}" "$root/bench/fuzz/fuzz_$target.cpp" "${core[@]}" "${libs[@]}" -o "$binary"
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
