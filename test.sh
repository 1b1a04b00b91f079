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
status=0
ctest --output-on-failure -j "$((3 * $(nproc)))" "$@" || status=$?
# ctest shows the output of failed tests only: the tests that skipped (each binary names
# them, tests/support/skip_report.hpp) are gathered from its log, so none goes unseen.
skipped="$(grep -h '^zenip test skipped: ' Testing/Temporary/LastTest.log 2>/dev/null | sed 's/^zenip test skipped: /  /' | sort -u || true)"
if [ -n "$skipped" ]; then
  echo "Tests skipped ($(printf '%s\n' "$skipped" | wc -l)):"
  printf '%s\n' "$skipped"
else
  echo "Tests skipped: none"
fi
exit "$status"
