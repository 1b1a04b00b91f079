#!/usr/bin/env bash
# Prints the slowest compile and link steps of the last build, from Ninja's log.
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
awk -F'\t' '!/^#/ { latest[$4] = ($2 - $1) / 1000 } END { for (t in latest) printf "%8.1f s  %s\n", latest[t], t }' "$log" |
  sort -rn | head -n "$count"
