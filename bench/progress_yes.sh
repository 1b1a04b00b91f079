#!/usr/bin/env bash
# A followed command that prints without end: `zenip progress run -- yes` against a
# running server, stopped with Ctrl-C after a while, and the client's highest resident
# memory, beside that of `yes | tee /dev/null > /dev/null` (the same output passed
# through twice) for scale. Goal: the client under 64 MiB after 30 seconds.
#
#   bench/progress_yes.sh [path/to/zenip] [seconds]     (defaults: build/zenip, 30)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "${1:-}"
seconds="${2:-30}"

"$zenip" session create bench --cwd "$home" >/dev/null  # starts the server; not timed

highest_kib() {  # the highest resident memory of a command stopped with SIGINT after $seconds
  local report="$home/time.txt"
  timeout -s INT "$seconds" /usr/bin/time -v -o "$report" "$@" >/dev/null 2>&1 || true
  awk -F': ' '/Maximum resident set size/ {print $2}' "$report"
}

pipeline() { yes | tee /dev/null >/dev/null; }
export -f pipeline
run_kib=$(highest_kib "$zenip" progress run bench --session bench -- yes)
pipe_kib=$(highest_kib bash -c pipeline)
echo "zenip progress run -- yes, ${seconds} s:      $((run_kib / 1024)) MiB at most (goal: under 64 MiB)"
echo "yes | tee /dev/null > /dev/null, ${seconds} s: $((pipe_kib / 1024)) MiB at most"
