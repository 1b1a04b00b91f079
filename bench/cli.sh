#!/usr/bin/env bash
# Whole-process timing of the command line against a running server: `zenip status`
# (connect, one request, the text summary) beside `/bin/true` (the cost of starting
# any process) and `zenip version` (the program's own start, no server), all in the
# same run. Goal: `zenip status` within 3 times `zenip version`.
#
#   bench/cli.sh [path/to/zenip] [runs]     (defaults: build/zenip, 200)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zenip="$(realpath "${1:-$here/build/zenip}")"
runs="${2:-200}"

home="$(mktemp -d)"
export ZENIP_HOME="$home" ZENIP_PORT=0 ZENIP_NO_BROWSER=1
cleanup() {
  "$zenip" server stop >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    [ "$("$zenip" server status)" = "zenip server: not running" ] && break
    sleep 0.1
  done
  rm -rf "$home"
}
trap cleanup EXIT

"$zenip" status >/dev/null  # starts the server in the background; not timed

# Mean wall time of one run of the command, in microseconds.
measure() {
  local start end
  for _ in $(seq 10); do "$@" >/dev/null; done  # warm caches
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}

true_us=$(measure /bin/true)
version_us=$(measure "$zenip" version)
status_us=$(measure "$zenip" status)

printf '%-16s %8s us\n' "/bin/true" "$true_us" "zenip version" "$version_us" "zenip status" "$status_us"
ratio=$(awk -v s="$status_us" -v v="$version_us" 'BEGIN { printf "%.2f", s / v }')
echo "zenip status / zenip version = $ratio (goal: at most 3)"
