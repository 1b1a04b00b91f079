#!/usr/bin/env bash
# Configures (once) and builds into build/ (or $ZENIP_BUILD_DIR). Arguments are ninja targets.
# Ninja holds back new jobs while the load is above the core count, so several builds
# at once on one machine share it instead of thrashing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja >/dev/null
fi
cores="$(nproc)"
cmake --build "$build" -- -l "$cores" "$@"
