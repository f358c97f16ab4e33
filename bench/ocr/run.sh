#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The text recognition benchmark: known text rendered by real programs (a GTK 3 window in
# several fonts and pixel sizes, xterms with a bitmap and a scalable font), each grabbed from the
# X server, then read by bench_ocr_text. Run inside an X session:
#   scripts/xsession -- bench/ocr/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../../build/ci}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cases=()

grab() { # NAME X Y W H EXPECTED
  import -window root -crop "$4x$5+$2+$3" +repage -depth 8 "PNG24:$work/$1.png"
  cases+=("$1" "$work/$1.png" "$6")
}

gtk_case() { # NAME FAMILY PIXELS TEXT [W H]
  local name=$1 family=$2 px=$3 text=$4
  shift 4
  coproc WINDOW { exec /usr/bin/python3 "$here/text_window.py" "$family" "$px" "$text" "$@"; }
  local pid=$WINDOW_PID
  pids+=("$pid")
  local word x y w h
  read -r word x y w h <&"${WINDOW[0]}"
  grab "$name" "$x" "$y" "$w" "$h" "$text"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

xterm_case() { # NAME TEXT XTERM_FONT_ARGS...
  local name=$1 text=$2
  shift 2
  xterm -T glimra-ocr-xterm -geometry 60x12+0+0 "$@" \
    -e sh -c 'cat "$1"; printf "\033[?25l"; sleep 3600' sh "$text" &
  local pid=$!
  pids+=("$pid")
  local id
  id=$(xdotool search --sync --onlyvisible --name '^glimra-ocr-xterm$' | head -n1)
  sleep 0.5 # the text is drawn a moment after the map
  local info x y w h
  info=$(xwininfo -id "$id")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  grab "$name" "$x" "$y" "$w" "$h" "$text"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for family in "DejaVu Sans" "Nimbus Sans" "DejaVu Serif"; do
  for px in 10 11 12 14; do
    gtk_case "gtk ${family// /-} ${px}px" "$family" "$px" "$here/ui_text.txt"
  done
done
xterm_case "xterm fixed 6x13" "$here/terminal_text.txt" -fn fixed
xterm_case "xterm DejaVu-Mono 8pt" "$here/terminal_text.txt" -fa "DejaVu Sans Mono" -fs 8
xterm_case "xterm DejaVu-Mono 10pt" "$here/terminal_text.txt" -fa "DejaVu Sans Mono" -fs 10

# A 1280 x 800 area full of 12 px UI text, for the time a large selection takes.
python3 - "$here/ui_text.txt" "$work/screenful.txt" <<'PY'
import sys
lines = open(sys.argv[1]).read().split("\n")[:8]
with open(sys.argv[2], "w") as f:
    f.write("\n".join(lines[i % 8] + "    " + lines[(i + 3) % 8] for i in range(50)) + "\n")
PY
gtk_case "gtk DejaVu-Sans 12px 1280x800" "DejaVu Sans" 12 "$work/screenful.txt" 1280 800

"$build/bench/ocr/bench_ocr_text" "${cases[@]}"
