#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Inside an X session (scripts/xsession): starts trayer as the tray and the programs a benchmark
# needs, runs it, and ends what it started by PID.
#   session.sh latency   BUILD_DIR [bench_hotkey_latency arguments...]
#       Flameshot's daemon (configuration of its own) and Glimra; the watcher, then the
#       in-process grab and BMP timings.
#   session.sh probe     BUILD_DIR [bench_hotkey_latency arguments...]
#       Glimra alone with the timing probe preloaded; the watcher prints the split.
#   session.sh start     BUILD_DIR [bench_start_ready arguments...]
#       Neither program running: the benchmark starts and ends each one itself, round by round.
#   session.sh copy-save BUILD_DIR [bench_copy_save arguments...]
#       Flameshot's daemon and Glimra; copies and saves of each, interleaved.
#   session.sh rest      BUILD_DIR [--pins N]
#       Flameshot's daemon and Glimra at rest after their start (Pss of each tree), then N pins
#       of Glimra's made one after the other (Print, a drag, Ctrl+P) and the Pss after each.
#   session.sh copy-save-probe BUILD_DIR [bench_copy_save arguments...]
#       The same with the timing probe preloaded into Glimra; prints the split of each.
# BENCH_CORES=LIST (taskset's form, e.g. 0,1) starts both programs limited to those cores;
# BENCH_GLIMRA=PATH runs that glimra instead of the build's (an older build beside this one).
set -euo pipefail
mode=$1 build=$2
shift 2
bin="$build/bench"
glimra="${BENCH_GLIMRA:-$build/native/glimra}"
limit=()
[ -n "${BENCH_CORES:-}" ] && limit=(taskset -c "$BENCH_CORES")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Flameshot with nothing that pops up, and no idle shutdown of its daemon.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/flameshot"
cat >"$XDG_CONFIG_HOME/flameshot/flameshot.ini" <<'INI'
[General]
showHelp=false
showStartupLaunchMessage=false
showDesktopNotification=false
disabledTrayIcon=false
checkForUpdates=false
autoCloseIdleDaemon=false
showMagnifier=false
INI
export QT_QPA_PLATFORM=xcb
# Flameshot's single-instance lock is keyed to a file in the temporary folder: with the shared
# /tmp, a Flameshot in anybody's other session makes this one's daemon exit at once.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
export HOME="$work/home"
mkdir -p "$HOME"
# Caches of their own, empty at the start: the first capture after start is the cold case,
# Mesa's shader cache included, for both programs.
export XDG_CACHE_HOME="$work/cache"
export MESA_SHADER_CACHE_DIR="$XDG_CACHE_HOME/mesa"
mkdir -p "$MESA_SHADER_CACHE_DIR"

trayer --edge top --align right --widthtype request --height 24 --transparent false \
  >"$work/trayer.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")' && break
  sleep 0.05
done

# A process and every process under it (WebKit's web and network processes are children).
tree() {
  local pid=$1 child
  echo "$pid"
  for child in $(ps -o pid= --ppid "$pid"); do tree "$child"; done
}
# Proportional set size in kB summed over a tree, and its user + system CPU time in ms.
pss_kb() {
  local sum=0 pid kb
  for pid in $(tree "$1"); do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    sum=$((sum + ${kb:-0}))
  done
  echo "$sum"
}
cpu_ms() {
  local sum=0 pid ticks hz
  hz=$(getconf CLK_TCK)
  for pid in $(tree "$1"); do
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || true)
    sum=$((sum + ${ticks:-0}))
  done
  echo $((sum * 1000 / hz))
}
# After the timed runs and two idle seconds: "resources NAME pss_mb cpu_ms_per_capture", then
# one "resources-process" line per process of the tree: where its Pss lies (MB: anonymous,
# files, shared memory) and its own CPU time (ms, since it started).
resources() {
  local name=$1 pid=$2 cpu0=$3 captures=$4 p
  echo "resources $name $(( $(pss_kb "$pid") / 1024 )) $(( ($(cpu_ms "$pid") - cpu0) / captures ))"
  for p in $(tree "$pid"); do
    awk -v name="$name" -v pid="$p" -v comm="$(cat "/proc/$p/comm" 2>/dev/null)" \
      -v cpu="$(awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' \
        "/proc/$p/stat" 2>/dev/null)" '
      /^(Pss|Pss_Anon|Pss_File|Pss_Shmem):/ { kb[$1] = $2 }
      END {
        printf "resources-process %s %s %s pss=%d anon=%d file=%d shmem=%d cpu_ms=%s\n", name, pid,
          comm, kb["Pss:"] / 1024, kb["Pss_Anon:"] / 1024, kb["Pss_File:"] / 1024,
          kb["Pss_Shmem:"] / 1024, cpu
      }' "/proc/$p/smaps_rollup" 2>/dev/null || true
  done
}

case "$mode" in
  latency)
    "${limit[@]}" flameshot >"$work/flameshot.log" 2>&1 &
    pids+=($!)
    "${limit[@]}" "$glimra" >"$work/glimra.log" 2>&1 &
    pids+=($!)
    run=("$bin/hotkey_latency/bench_hotkey_latency" "$@")
    ;;
  probe)
    GLIMRA_BENCH_PROBE="$work/probe.log" LD_PRELOAD="$bin/hotkey_latency/glimra_bench_probe.so" \
      "${limit[@]}" "$glimra" >"$work/glimra.log" 2>&1 &
    pids+=($!)
    run=("$bin/hotkey_latency/bench_hotkey_latency" --targets glimra --probe "$work/probe.log" "$@")
    ;;
  start)
    # Each program is spawned by the benchmark, so the limit is the benchmark's own too.
    run=("${limit[@]}" "$bin/hotkey_latency/bench_start_ready" --glimra "$glimra" "$@")
    ;;
  copy-save)
    "${limit[@]}" flameshot >"$work/flameshot.log" 2>&1 &
    pids+=($!)
    "${limit[@]}" "$glimra" >"$work/glimra.log" 2>&1 &
    pids+=($!)
    mkdir -p "$work/out"
    run=("$bin/copy_save/bench_copy_save" --out "$work/out" "$@")
    ;;
  copy-save-probe)
    GLIMRA_BENCH_PROBE="$work/probe.log" LD_PRELOAD="$bin/hotkey_latency/glimra_bench_probe.so" \
      "${limit[@]}" "$glimra" >"$work/glimra.log" 2>&1 &
    pids+=($!)
    mkdir -p "$work/out"
    run=("$bin/copy_save/bench_copy_save" --out "$work/out" --targets glimra \
      --probe "$work/probe.log" "$@")
    ;;
  rest)
    "${limit[@]}" flameshot >"$work/flameshot.log" 2>&1 &
    pids+=($!)
    "${limit[@]}" "$glimra" >"$work/glimra.log" 2>&1 &
    pids+=($!)
    pins=3
    [ "${1:-}" = --pins ] && pins=$2
    run=(rest_and_pins "${pids[1]}" "${pids[2]}" "$pins")
    ;;
  *) echo "session.sh: unknown mode $mode" >&2; exit 2 ;;
esac

# "rest NAME pss_mb" for both programs once idle after start, then, for pin i of Glimra's,
# "pin i pss_mb pins_mb" of its tree once the pin is on screen and its page has settled: all of
# it, and the web processes it did not have at rest (the pins' one). The rest moves with each
# capture (the frame's buffers, the overlay's page), not with the pins.
rest_and_pins() {
  local flameshot=$1 glimra=$2 pins=$3 i id x y p at_rest=() others
  # Both past their start-up (Glimra makes its overlay once the tray is up) and idle.
  sleep 5
  echo "rest flameshot $(( $(pss_kb "$flameshot") / 1024 ))"
  echo "rest glimra $(( $(pss_kb "$glimra") / 1024 ))"
  for p in $(tree "$glimra"); do
    echo "rest-process $p $(cat "/proc/$p/comm" 2>/dev/null) $(awk '/^Pss:/ {print int($2 / 1024)}' \
      "/proc/$p/smaps_rollup" 2>/dev/null)"
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = WebKitWebProces ] && at_rest+=("$p")
  done
  # Glimra holds Print once its key grab is in place, which comes before its tray icon.
  for i in $(seq 1 "$pins"); do
    x=$((100 + 60 * i)) y=$((100 + 40 * i))
    xdotool mousemove $((x + 40)) $((y + 40))
    xdotool key Print
    id=$(xdotool search --sync --onlyvisible --name '^Glimra$' | head -1)
    [ -n "$id" ] || { echo "pin $i: no overlay" >&2; return 1; }
    sleep 0.5
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 150)) $((y + 100)) \
      mousemove $((x + 300)) $((y + 200)) mouseup 1
    sleep 0.3
    xdotool key ctrl+p
    xdotool search --sync --onlyvisible --name "^Glimra pin $i\$" >/dev/null
    sleep 2
    others=0
    for p in $(tree "$glimra"); do
      [ "$(cat "/proc/$p/comm" 2>/dev/null)" = WebKitWebProces ] || continue
      [[ " ${at_rest[*]} " == *" $p "* ]] && continue
      others=$((others + $(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)))
    done
    echo "pin $i $(( $(pss_kb "$glimra") / 1024 )) $((others / 1024))"
  done
}

set +e
if [ "$mode" = latency ]; then
  # Both programs idle and ready before their CPU time starts to count.
  sleep 2
  cpu_flameshot=$(cpu_ms "${pids[1]}") cpu_glimra=$(cpu_ms "${pids[2]}")
fi
"${run[@]}"
rc=$?
if [ $rc -eq 0 ] && [ "$mode" = latency ]; then
  sleep 2
  # The watcher makes one first capture and then the timed runs of each program.
  captures=$(( $(printf '%s\n' "$@" | awk 'prev == "--runs" {print $1} {prev = $1}' | tail -1) + 1 ))
  [ "$captures" -gt 1 ] || captures=11
  resources flameshot "${pids[1]}" "$cpu_flameshot" "$captures"
  resources glimra "${pids[2]}" "$cpu_glimra" "$captures"
fi
if [ $rc -eq 0 ] && [ "$mode" = latency ]; then
  "$bin/hotkey_latency/bench_capture_split" --runs 20
  rc=$?
fi
set -e
if [ $rc -ne 0 ]; then
  for log in "$work"/*.log; do echo "--- $(basename "$log")" >&2; tail -20 "$log" >&2; done
fi
exit $rc
