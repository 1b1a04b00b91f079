#!/usr/bin/env bash
# Prints the slowest compile and link steps of the last build, from Ninja's log, then the
# sum of all compile steps (the build's compile cost in CPU-minutes).
# Usage: scripts/build-times.sh [count] (default 15); the build folder is build/ or $ZENIP_BUILD_DIR.
# Times are wall-clock seconds of each step as it ran, so a step run beside others on a
# busy machine reads slower than it would alone.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
count="${1:-15}"
log="$build/.ninja_log"
[ -f "$log" ] || { echo "no build log at $log: build first" >&2; exit 1; }
# The log appends every run; keep each output's latest line, then sort by duration.
latest() { awk -F'\t' '!/^#/ { latest[$4] = ($2 - $1) / 1000 } END { for (t in latest) printf "%8.1f s  %s\n", latest[t], t }' "$log"; }
latest | sort -rn | awk -v n="$count" 'NR <= n'
latest | awk '$3 ~ /\.o$/ { sum += $1; n++ } END { printf "compile steps: %d, %.1f CPU-min in all\n", n, sum / 60 }'
