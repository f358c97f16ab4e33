#!/usr/bin/env bash
# Inside an X session (scripts/xsession): starts trayer as the tray, the Flameshot daemon with a
# configuration of its own and Glimra, runs the watcher with the given arguments, ends them by PID.
#   session.sh BUILD_DIR [bench_hotkey_latency arguments...]
set -euo pipefail
build=$1; shift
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
export HOME="$work/home"
mkdir -p "$HOME"

trayer --edge top --align right --widthtype request --height 24 --transparent false \
  >"$work/trayer.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")' && break
  sleep 0.05
done

flameshot >"$work/flameshot.log" 2>&1 &
pids+=($!)
if [ -x "$build/native/glimra" ]; then
  "$build/native/glimra" >"$work/glimra.log" 2>&1 &
  pids+=($!)
fi

set +e
"$build/bench/hotkey_latency/bench_hotkey_latency" "$@"
rc=$?
set -e
if [ $rc -ne 0 ]; then
  for log in "$work"/*.log; do echo "--- $(basename "$log")" >&2; tail -20 "$log" >&2; done
fi
exit $rc
