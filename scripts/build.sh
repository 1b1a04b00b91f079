#!/usr/bin/env bash
# Configures (once) and builds into build/ (or $ZENIP_BUILD_DIR). Arguments are ninja targets.
# One job a core: Ninja's default of two more than the cores only time-shares them (the
# units are all CPU), which makes every step slower and the build no faster. No load
# limit (-l): a lone build's own jobs hold the load at the core count, anything beside
# them (an assembler, the disk, the pages' bundler) tips it over, and a limit of the
# core count left one of two cores idle for 161 s of a 915 s build. Several builds at
# once time-share the cores. A build folder it configures treats warnings as errors
# (ZENIP_WERROR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DZENIP_WERROR=ON >/dev/null
fi
cores="$(nproc)"
cmake --build "$build" -- -j "$cores" "$@"
