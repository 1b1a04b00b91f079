#!/usr/bin/env bash
# The pages' budget in headless Chromium against a running server on a temporary home
# holding the 1,000-page benchmark book (`tools/gen-book.py`, or a copy of
# `ZENIP_BENCH_BOOK`), through the browser tests' own scripts, each with a browser of
# its own: tests/web/budget.mjs (the start page's script and styles gzip-compressed,
# the first page from the start of the navigation, five switches each to the next page
# and to a far page), then tests/web/comment_budget.mjs (1,000 open conversations, 50
# of them on one page, which is opened five times), then tests/web/static_budget.mjs
# (three pages each read in zenip and, in the same run, as a static file of the same
# text, fonts and pictures: the first page in a fresh tab, a reload back to a place half
# way down and the layout-shift score of each load; each page fifteen times, zenip and the
# static page in turn and each first by turns, with the medians and the worst shift).
# Prints each figure beside its reference and goal, with the machine's cores and load,
# and under each first page where its time went (the document, the scripts run, the
# text, and every call to the server made before the text showed, from its leaving to
# its answer).
#
#   bench/page_budget.sh [path/to/zenip]     (default: build/zenip)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "${1:-}" 1
export ZENIP_NO_DESKTOP=1  # the pages are driven in Chromium: no desktop app for them
scripts="$here/tests/web"
web="$here/web"

book="$home/bench"
if [ -n "${ZENIP_BENCH_BOOK:-}" ]; then
  cp -r "$ZENIP_BENCH_BOOK" "$book"
else
  python3 "$here/tools/gen-book.py" "$book" 1000 >/dev/null
fi

cd "$home"
"$zenip" status >/dev/null  # starts the server in the background; not timed
id=$("$zenip" --json open "$book" --session budget --force --no-open |
  node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).id')
url=$(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).url' "$home/runtime.json")

pages=$(node "$scripts/budget.mjs" "$web" "$url" "$id")
comments=$(node "$scripts/comment_budget.mjs" "$web" "$url" "$id")
statics=$(node "$scripts/static_budget.mjs" "$web" "$url" "$id" page-0000 page-0001 page-0500)

# One line per figure: the figure, its goal, and whether it is met.
node - "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "$pages" "$comments" "$statics" <<'EOF'
const [cores, load, ...texts] = process.argv.slice(2);
const [pages, comments, statics] = texts.map((text) => JSON.parse(text));
console.log(`cores ${cores}, load ${load}`);
const rows = [
  ["start page script and styles, gzip", pages.main_bytes_compressed?.total, 200 * 1024, "bytes"],
  ["first page", pages.first_page_ms, 1000, "ms"],
  ["next page, median", pages.next_page_ms?.median, 150, "ms"],
  ["far page, median", pages.far_page_ms?.median, 150, "ms"],
  ["page with 50 marks, median", comments.open_busy_page_ms?.median, 300, "ms"],
];
for (const [name, figure, goal, unit] of rows) {
  if (typeof figure !== "number") {
    console.log(`${name.padEnd(36)} failed: ${JSON.stringify(figure ?? null)}`);
    continue;
  }
  const met = figure <= goal ? "met" : "NOT met";
  console.log(`${name.padEnd(36)} ${String(figure).padStart(8)} ${unit.padEnd(5)} goal ≤ ${goal} ${met}`);
}
// Beside the static page of the same text, page by page.
const keys = Object.keys(statics).filter((name) => name.startsWith("zenip_")).map((name) => name.slice(6));
console.log(`${"beside a static page".padEnd(36)} ${"zenip".padStart(8)} ${"static".padStart(8)} ${"ratio".padStart(6)}  goal`);
for (const key of keys) {
  const ours = statics[`zenip_${key}`];
  const reference = statics[`static_${key}`];
  if (ours?.failed !== undefined || reference?.failed !== undefined) {
    console.log(`${key.padEnd(36)} failed: ${JSON.stringify(ours?.failed ?? reference?.failed)}`);
    continue;
  }
  const ratioRow = (name, mine, theirs, most, extra = "", extraMet = true) => {
    const ratio = theirs > 0 ? mine / theirs : Infinity;
    const met = ratio <= most && extraMet ? "met" : "NOT met";
    console.log(`${`${key} ${name}`.padEnd(36)} ${`${mine} ms`.padStart(8)} ${`${theirs} ms`.padStart(8)} ${ratio.toFixed(2).padStart(6)}  ≤ ${most}×${extra} ${met}`);
  };
  ratioRow("first page", ours.first_ms, reference.first_ms, 1.5);
  const line = ours.first_page_timeline;
  if (line !== undefined) {
    console.log(`${"".padEnd(4)}where it went: document ${line.html} ms, scripts run ${line.scripts_run} ms, text ${line.text} ms; calls before it: ${line.calls_before_text.join(", ")}`);
  }
  ratioRow("reload to the place", ours.reload_ms, reference.reload_ms, 2, ", on the first frame", ours.place_on_first_frame);
  for (const [name, mine, theirs] of [["layout shift, first", ours.shift_first, reference.shift_first], ["layout shift, reload", ours.shift_reload, reference.shift_reload]]) {
    const met = mine <= 0.05 ? "met" : "NOT met";
    console.log(`${`${key} ${name}`.padEnd(36)} ${String(mine).padStart(8)} ${String(theirs).padStart(8)} ${"".padStart(6)}  ≤ 0.05 ${met}`);
  }
}
console.log(`slowest switches: next ${pages.next_page_ms?.slowest} ms, far ${pages.far_page_ms?.slowest} ms, marks ${comments.open_busy_page_ms?.slowest} ms`);
console.log(`page budget: ${JSON.stringify(pages)}`);
console.log(`conversation budget: ${JSON.stringify(comments)}`);
console.log(`beside static pages: ${JSON.stringify(statics)}`);
EOF
