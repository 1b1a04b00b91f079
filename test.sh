#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
cd "$here/build"
# Most tests wait (for servers, browsers, child processes) far more than they compute:
# with two a core the cores still stood idle while the last tests waited, three keep
# them busy. A browser shard takes three places (CMakeLists.txt).
ctest --output-on-failure -j "$((3 * $(nproc)))" "$@"
