#!/usr/bin/env bash
# Shows the suite sound under load: runs every test ROUNDS times (default 3) in the
# build folder with `ctest -j $(nproc)` while a CPU hog keeps every core busy, prints
# each failing test with its round and any process a round left running, and exits
# non-zero when anything failed. It builds nothing (./scripts/build.sh first) and is
# not part of ./test.sh. Each round's whole output is kept in
# build/test-under-load/round-N.log.
# Usage: test-under-load.sh [ROUNDS]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZENIP_BUILD_DIR:-$here/build}"
rounds="${1:-3}"
case "$rounds" in
  '' | *[!0-9]* | 0) echo "usage: $0 [ROUNDS]  (ROUNDS: a whole number above 0)" >&2; exit 2 ;;
esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "$build holds no tests: run ./scripts/build.sh first" >&2
  exit 2
fi
cores="$(nproc)"
logs="$build/test-under-load"
mkdir -p "$logs"

# The hog: one busy loop a core, at the tests' own priority.
hogs=()
stop_hogs() {
  if [ "${#hogs[@]}" -gt 0 ]; then kill "${hogs[@]}" 2>/dev/null; wait "${hogs[@]}" 2>/dev/null; fi
  hogs=()
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$cores"); do
  sh -c 'while :; do :; done' &
  hogs+=("$!")
done

failed=0
for round in $(seq "$rounds"); do
  log="$logs/round-$round.log"
  echo "round $round of $rounds: ctest -j $cores under a CPU hog on $cores cores"
  rm -f "$build/Testing/Temporary/LastTestsFailed.log"
  (cd "$build" && ctest -j "$cores" --output-on-failure) >"$log" 2>&1
  status=$?
  tests_failed="$(sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)"
  for name in $tests_failed; do
    echo "round $round: FAILED $name"
  done
  # What the last test of the round found left running (and killed).
  sed -n 's/^left running: /round '"$round"': left running: /p' "$log"
  if [ "$status" -ne 0 ]; then
    [ -z "$tests_failed" ] && echo "round $round: ctest failed (exit $status), see $log"
    failed=1
  fi
done
stop_hogs

if [ "$failed" -ne 0 ]; then
  echo "failures under load: each round's output is in $logs/"
  exit 1
fi
echo "all $rounds rounds passed under load"
