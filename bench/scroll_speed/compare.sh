#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The scrolling capture's speed with two builds side by side, on the same targets in the same
# run: bench/scroll_speed/compare.sh OLD_BINARY NEW_BINARY [targets]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
old=$1 new=$2
shift 2
echo "before ($old):"
GLIMRA_BINARY=$old node "$root/bench/scroll_speed/scroll_speed.mjs" "$@"
echo "after ($new):"
GLIMRA_BINARY=$new node "$root/bench/scroll_speed/scroll_speed.mjs" "$@"
