#!/usr/bin/env bash
# Whole-process timing of `zenip render` against a running server: a 200-node flowchart
# drawn to PNG and to SVG by headless Chromium on the server's drawing page, beside
# `chromium --headless --screenshot` of a static page (a browser started, a page loaded
# and a picture written: the least any drawing in a browser costs), all in the same run.
# Goals: the PNG within 2 times the reference, the SVG within 1.5 times.
#
#   bench/render_command.sh [path/to/zenip] [runs]     (defaults: build/zenip, 10)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "${1:-}" "${2:-10}"
browser="${ZENIP_BROWSER:-$(command -v chromium || command -v chromium-browser || command -v google-chrome)}"
work="$home/work"
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"

# 200 nodes: twenty chains of ten, left to right, every chain from one start and the
# neighbouring chains crossed once, so the picture is about as wide as it is tall.
{
  echo "flowchart LR"
  for chain in $(seq 0 19); do
    echo "  start([Start]) --> n${chain}_0[Step ${chain}.0]"
    for node in $(seq 0 8); do
      echo "  n${chain}_${node} --> n${chain}_$((node + 1))[Step ${chain}.$((node + 1))]"
    done
    [ "$chain" -lt 19 ] && echo "  n${chain}_4 -.-> n$((chain + 1))_6"
  done
} >"$work/flow.mmd"
printf '<!doctype html><html><body><svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect width="400" height="300" fill="#ccc"/></svg></body></html>\n' >"$work/static.html"

no_sandbox=()
[ "$(id -u)" = 0 ] && no_sandbox=(--no-sandbox)
reference() {
  "$browser" --headless "${no_sandbox[@]}" --disable-gpu --hide-scrollbars --user-data-dir="$work/profile" \
    --screenshot="$work/static.png" --window-size=1200,900 "file://$work/static.html" >/dev/null 2>&1
}

cd "$work"
"$zenip" render flow.mmd --as svg --browser "$browser" >/dev/null  # starts the server; not timed

reference_us=$(measure reference)
png_us=$(measure "$zenip" render flow.mmd --out flow.png --browser "$browser")
svg_us=$(measure "$zenip" render flow.mmd --out flow.svg --browser "$browser")

printf '%-34s %10s us\n' "chromium --screenshot (static)" "$reference_us" "zenip render --out flow.png" "$png_us" \
  "zenip render --out flow.svg" "$svg_us"
png_ratio=$(awk -v a="$png_us" -v b="$reference_us" 'BEGIN { printf "%.2f", a / b }')
svg_ratio=$(awk -v a="$svg_us" -v b="$reference_us" 'BEGIN { printf "%.2f", a / b }')
echo "png / reference = $png_ratio (goal: at most 2)"
echo "svg / reference = $svg_ratio (goal: at most 1.5)"
