#!/usr/bin/env bash
# The store's crash tests at length. The saves' test: a child process changes the
# store without end and is killed with SIGKILL at random moments (1,000 times here, 200
# in the suite); every start afterwards must load the store with every change whose
# save completed. The journal's test: a child commits from four threads with the
# journal on and is killed the same way (1,000 times here, 50 in the suite); after each
# kill every acknowledged change must be there and no acknowledged id or event number
# may come twice. It prints the kills, the acknowledged changes, the lost and the reused.
# Usage: bench/store_crash.sh [kills]   (builds test_server_persist into $ZENIP_BUILD_DIR or build/)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
"$here/scripts/build.sh" test_server_persist >/dev/null
kills="${1:-1000}"
ZENIP_STORE_CRASH_RUNS="$kills" "$build/test_server_persist" --gtest_filter='StoreCrash.*'
ZENIP_JOURNAL_CRASH_RUNS="$kills" "$build/test_server_persist" --gtest_filter='JournalCrash.*'
