#!/usr/bin/env bash
# A followed run's pass-through against a running server, in the same run as its
# reference: `zenip progress run --format node -- cat big.tap` (the output passed
# through, every line cleaned, logged, read and reported) beside a pipeline doing the
# same kind of work, `cat big.tap | tee run.log | grep -c ''` (passed through, logged,
# every line looked at), and beside `cat big.tap > /dev/null` for scale. Goal: at most
# 2 times the pipeline's wall time.
#
#   bench/progress.sh [path/to/zenip] [megabytes]     (defaults: build/zenip, 200)
set -euo pipefail
# The second argument is the size in megabytes here, not a number of runs.
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "${1:-}"
megabytes="${2:-200}"

# TAP output of node --test: a test line, its diagnostic block, every 50th failing.
python3 - "$home/big.tap" "$megabytes" <<'PY'
import sys
path, megabytes = sys.argv[1], int(sys.argv[2])
target = megabytes * 1024 * 1024
with open(path, "w") as out:
    out.write("TAP version 13\n")
    n = 0
    written = 0
    while written < target:
        n += 1
        if n % 50 == 0:
            chunk = (f"not ok {n} - case {n} divides\n  ---\n  duration_ms: 0.4\n"
                     f"  location: 'file:///work/math.test.js:{n}:5'\n  error: 'expected 1'\n  ...\n")
        else:
            chunk = f"ok {n} - case {n} adds numbers\n  ---\n  duration_ms: 0.2\n  ...\n"
        out.write(chunk)
        written += len(chunk)
    out.write(f"1..{n}\n# tests {n}\n# pass {n - n // 50}\n# fail {n // 50}\n")
PY

"$zenip" session create bench --cwd "$home" >/dev/null  # starts the server; not timed
cat "$home/big.tap" >/dev/null  # into the page cache

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}

pipeline() { cat "$home/big.tap" | tee "$home/pipeline.log" | grep -c ''; }

cat_ms=$(seconds cat "$home/big.tap")
pipeline_ms=$(seconds pipeline)
run_ms=$(seconds "$zenip" progress run bench --format node -- cat "$home/big.tap")
echo "cat big.tap > /dev/null:                            ${cat_ms} ms"
echo "cat big.tap | tee run.log | grep -c '':             ${pipeline_ms} ms"
echo "zenip progress run --format node -- cat big.tap:    ${run_ms} ms"
python3 -c "print(f'ratio to the pipeline: {$run_ms / max($pipeline_ms, 1):.2f} (goal: at most 2); to cat: {$run_ms / max($cat_ms, 1):.1f}')"
"$zenip" progress show bench | python3 -c '
import json, sys
run = json.load(sys.stdin)["runs"][0]
step = run["steps"][0]
print("run", run["state"] + ":", step.get("passed", 0), "passed,", step.get("failed", 0), "failed of", step.get("total"))'
