#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
cd "$here/build"
# Most tests wait (for servers, browsers, child processes) far more than they compute:
# the suite used about half a core per running test, so two a core keep the cores busy.
ctest --output-on-failure -j "$((2 * $(nproc)))" "$@"
