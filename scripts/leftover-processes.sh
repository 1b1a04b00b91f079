#!/usr/bin/env bash
# The suite's last test: names every process the tests of the build BUILD started that
# still runs, kills it, and fails; passes when there is none. A test's process is one
# whose environment names this build (ZENIP_TEST_SUITE, which the test's ctest
# ENVIRONMENT sets and every child inherits) or holds a path into its test homes.
# A test binary that just ended may still be ending its children: those get a while.
# Usage: leftover-processes.sh BUILD
set -uo pipefail
if [ "$#" -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 BUILD" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"

# The pids, one a line, of the processes started by this build's tests.
left_running() {
  {
    grep -lsxzF "ZENIP_TEST_SUITE=$build" /proc/[0-9]*/environ
    grep -lszF "=$build/test-homes/" /proc/[0-9]*/environ
  } | sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | sort -un | while read -r pid; do
    # Not this script, nor a zombie (its parent's to reap).
    [ "$pid" = "$$" ] && continue
    state="$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null)"
    [ -n "$state" ] && [ "$state" != Z ] && echo "$pid"
  done
}

deadline=$((SECONDS + 10))
pids="$(left_running)"
while [ -n "$pids" ] && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 0.5
  pids="$(left_running)"
done
if [ -z "$pids" ]; then
  echo "no process of the tests is left running"
  exit 0
fi

echo "processes the tests started and left running (now killed):"
for pid in $pids; do
  echo "left running: $(ps -o pid=,ppid=,etime=,args= -p "$pid" 2>/dev/null || echo "$pid (ended meanwhile)")"
done
for pid in $pids; do
  kill -KILL "$pid" 2>/dev/null
done
exit 1
