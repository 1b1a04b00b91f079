#!/usr/bin/env bash
# Whole-process timing of the command line against a running server: `zenip status`
# (connect, one request, the text summary) beside `/bin/true` (the cost of starting
# any process) and `zenip version` (the program's own start, no server), all in the
# same run. Goal: `zenip status` within 3 times `zenip version`.
#
#   bench/cli.sh [path/to/zenip] [runs]     (defaults: build/zenip, 200)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "$@"

"$zenip" status >/dev/null  # starts the server in the background; not timed

true_us=$(measure /bin/true)
version_us=$(measure "$zenip" version)
status_us=$(measure "$zenip" status)

printf '%-16s %8s us\n' "/bin/true" "$true_us" "zenip version" "$version_us" "zenip status" "$status_us"
ratio=$(awk -v s="$status_us" -v v="$version_us" 'BEGIN { printf "%.2f", s / v }')
echo "zenip status / zenip version = $ratio (goal: at most 3)"
