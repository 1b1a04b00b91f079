#!/usr/bin/env bash
# The pages' budget when every page links to an outside host that never answers: a
# book of 1,000 pages, each with thirty links to a host on 127.0.0.1 that accepts and
# stays silent (the server led there by ZENIP_LINK_HOSTS), read through
# tests/web/budget.mjs with link previews on and, in the same run, with them off, three
# rounds each, taken in turns. Prints the first page, the next and far page medians and
# the slowest switch of each and the moment a far page's fetch leaves after its click,
# beside the same with previews off, each with its goal, and the machine's cores and load.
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

results=()
for round in 1 2 3; do
  for previews in true false; do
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
const figure = (runs, pick) => median(runs.flatMap(pick));
const rows = [
  ["first page", (r) => [r.first_page_ms], 300],
  ["next page, median", (r) => r.next_page_ms?.all ?? [], 60],
  ["far page, median", (r) => r.far_page_ms?.all ?? [], 60],
  ["slowest switch", (r) => [Math.max(r.next_page_ms?.slowest ?? NaN, r.far_page_ms?.slowest ?? NaN)], 200],
];
// Beside previews off, each figure within this many times it.
const most = 1.1;
console.log(`cores ${cores}, load ${load}`);
console.log(`${"".padEnd(20)} ${"previews on".padStart(12)} ${"off".padStart(8)} ${"ratio".padStart(7)}  goal`);
for (const [name, pick, goal] of rows) {
  const on = name === "slowest switch" ? Math.max(...side.true.flatMap(pick)) : figure(side.true, pick);
  const off = name === "slowest switch" ? Math.max(...side.false.flatMap(pick)) : figure(side.false, pick);
  const ratio = typeof on === "number" && typeof off === "number" && off > 0 ? (on / off).toFixed(2) : "-";
  const met = typeof on === "number" && on <= goal && (ratio === "-" || Number(ratio) <= most) ? "met" : "NOT met";
  console.log(`${name.padEnd(20)} ${String(on).padStart(9)} ms ${String(off).padStart(5)} ms ${ratio.padStart(7)}  ≤ ${goal} ms, ≤ ${most}× off: ${met}`);
}
// The far page's fetch leaves the browser within 10 ms of the click, whatever previews wait.
{
  const on = figure(side.true, (r) => r.page_get_leaves_ms?.all ?? []);
  const off = figure(side.false, (r) => r.page_get_leaves_ms?.all ?? []);
  const met = typeof on === "number" && on <= 10 ? "met" : "NOT met";
  console.log(`${"page.get leaves".padEnd(20)} ${String(on).padStart(9)} ms ${String(off).padStart(5)} ms ${"".padStart(7)}  ≤ 10 ms after the click: ${met}`);
}
for (const [previews, list] of Object.entries(side)) for (const run of list) console.log(`previews ${previews === "true" ? "on" : "off"}: ${JSON.stringify(run)}`);
EOF_REPORT
