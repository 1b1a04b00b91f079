#!/usr/bin/env bash
# The store's crash test at length: a child process changes the store without end and
# is killed with SIGKILL at random moments (1,000 times here, 200 in the test suite);
# every start afterwards must load the store with every change whose save completed.
# Usage: bench/store_crash.sh [kills]   (builds test_store into $ZENIP_BUILD_DIR or build/)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
"$here/scripts/build.sh" test_store >/dev/null
ZENIP_STORE_CRASH_RUNS="${1:-1000}" "$build/test_store" --gtest_filter='StoreCrash.*'
