#!/usr/bin/env bash
# The pages' budget when every page links to an outside host that never answers: a
# book of 1,000 pages, each with thirty links to a host on 127.0.0.1 that accepts and
# stays silent (the server led there by ZENIP_LINK_HOSTS), read through
# tests/web/budget.mjs with link previews on and, in the same run, with them off, 25
# rounds each (ZENIP_BUDGET_ROUNDS) of five switches to the next page and five to a far
# page (ZENIP_BUDGET_SWITCHES), taken in turns, the side that goes first turning each
# round. Prints the first page, the next and far page medians, the 90th percentile and
# the slowest of every switch, and the moment a far page's fetch leaves after its click,
# beside the same with previews off, each with its goal, and the machine's cores and load.
#
# Many short rounds rather than a few long ones: on a shared machine a whole browser
# run is fast or slow together (a run's median switch went from 15 to 44 ms, previews
# off on both sides), so the number of runs, not of switches, decides how near two
# alike sides come. With seven rounds two sides alike stood 1.10x apart at the next
# page's median on 2 cores; with 25, within 1.04x at every switch figure. The tail is
# compared at the 90th percentile of all switches of each side, not slowest against
# slowest, which one slow frame decides; the slowest switch keeps a goal of its own.
#
#   bench/preview_budget.sh [path/to/zenip]     (default: build/zenip)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "${1:-}" 1
export ZENIP_NO_DESKTOP=1
scripts="$here/tests/web"
web="$here/web"

# The silent host: takes every connection and never writes a byte.
silent_port_file="$home/silent.port"
node -e '
  const server = require("node:net").createServer(() => {});
  server.listen(0, "127.0.0.1", () => require("node:fs").writeFileSync(process.argv[1], String(server.address().port)));
' "$silent_port_file" &
silent_pid=$!
trap 'kill "$silent_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do [ -s "$silent_port_file" ] && break; sleep 0.05; done
silent="http://silent.example.com:$(cat "$silent_port_file")"
export ZENIP_LINK_HOSTS="silent.example.com=127.0.0.1"

book="$home/bench"
mkdir -p "$book"
node - "$book" "$silent" <<'EOF_BOOK'
const [book, silent] = process.argv.slice(2);
const { writeFileSync } = require("node:fs");
for (let n = 0; n < 1000; n += 1) {
  const key = `page-${String(n).padStart(4, "0")}`;
  let text = `# Page ${n}\n\nThe text of page ${n}, which a reader came for.\n\n`;
  for (let k = 0; k < 30; k += 1) text += `- <${silent}/${key}/${k}>\n`;
  writeFileSync(`${book}/${key}.md`, text);
}
EOF_BOOK

cd "$home"
"$zenip" status >/dev/null  # starts the server in the background; not timed
id=$("$zenip" --json open "$book" --session previews --force --no-open |
  node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).id')
url=$(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).url' "$home/runtime.json")

rounds="${ZENIP_BUDGET_ROUNDS:-25}"
export ZENIP_BUDGET_SWITCHES="${ZENIP_BUDGET_SWITCHES:-5}"
results=()
for round in $(seq "$rounds"); do
  # Which side goes first turns each round: the first of a pair ran differently from
  # the second (with both sides alike and the same side always first, its first page
  # came at 0.81-0.87x the other's on 2 cores, its far pages at 1.11-1.24x).
  order="true false"
  [ $((round % 2)) -eq 0 ] && order="false true"
  for previews in $order; do
    # Off is a setting; on is the default, which asks no permission to come back to.
    if [ "$previews" = true ]; then
      "$zenip" config unset privacy.link_previews >/dev/null
    else
      "$zenip" config set privacy.link_previews false >/dev/null
    fi
    results+=("$previews $(node "$scripts/budget.mjs" "$web" "$url" "$id")")
  done
done

node - "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "${results[@]}" <<'EOF_REPORT'
const [cores, load, ...runs] = process.argv.slice(2);
// The value below which `share` of the values lie (nearest rank), or null for none.
const percentile = (values, share) => {
  const sorted = values.filter((v) => typeof v === "number").sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(share * sorted.length) - 1))];
};
const median = (values) => {
  const sorted = values.filter((v) => typeof v === "number").sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const middle = sorted.length / 2;
  return sorted.length % 2 === 1 ? sorted[Math.floor(middle)] : Math.round((sorted[middle - 1] + sorted[middle]) / 2);
};
const side = { true: [], false: [] };
for (const run of runs) {
  const space = run.indexOf(" ");
  side[run.slice(0, space)].push(JSON.parse(run.slice(space + 1)));
}
const switches = (r) => [...(r.next_page_ms?.all ?? []), ...(r.far_page_ms?.all ?? [])];
// Each row: its name, the figure of one side's runs, the goal in ms, and whether it is
// also held within `most` times previews off.
const rows = [
  ["first page", (runs) => median(runs.map((r) => r.first_page_ms)), 1000, true],
  ["next page, median", (runs) => median(runs.flatMap((r) => r.next_page_ms?.all ?? [])), 60, true],
  ["far page, median", (runs) => median(runs.flatMap((r) => r.far_page_ms?.all ?? [])), 60, true],
  ["switch, 90th pct", (runs) => percentile(runs.flatMap(switches), 0.9), 200, true],
  ["slowest switch", (runs) => percentile(runs.flatMap(switches), 1), 200, false],
];
// Beside previews off, each figure within this many times it.
const most = 1.1;
console.log(`cores ${cores}, load ${load}, ${side.true.length} rounds a side`);
console.log(`${"".padEnd(20)} ${"previews on".padStart(12)} ${"off".padStart(8)} ${"ratio".padStart(7)}  goal`);
for (const [name, figure, goal, relative] of rows) {
  const on = figure(side.true);
  const off = figure(side.false);
  const ratio = typeof on === "number" && typeof off === "number" && off > 0 ? (on / off).toFixed(2) : "-";
  const held = !relative || ratio === "-" || Number(ratio) <= most;
  const met = typeof on === "number" && on <= goal && held ? "met" : "NOT met";
  const goals = relative ? `≤ ${goal} ms, ≤ ${most}× off` : `≤ ${goal} ms`;
  console.log(`${name.padEnd(20)} ${String(on).padStart(9)} ms ${String(off).padStart(5)} ms ${ratio.padStart(7)}  ${goals}: ${met}`);
}
// The far page's fetch leaves the browser within 10 ms of the click, whatever previews wait.
{
  const on = median(side.true.flatMap((r) => r.page_get_leaves_ms?.all ?? []));
  const off = median(side.false.flatMap((r) => r.page_get_leaves_ms?.all ?? []));
  const met = typeof on === "number" && on <= 10 ? "met" : "NOT met";
  console.log(`${"page.get leaves".padEnd(20)} ${String(on).padStart(9)} ms ${String(off).padStart(5)} ms ${"".padStart(7)}  ≤ 10 ms after the click: ${met}`);
}
for (const [previews, list] of Object.entries(side)) for (const run of list) console.log(`previews ${previews === "true" ? "on" : "off"}: ${JSON.stringify(run)}`);
EOF_REPORT
