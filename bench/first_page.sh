#!/usr/bin/env bash
# The first page of a real-shaped book beside a static documentation site of the same
# Markdown, in the same run: the book of `tools/gen-book.py --shape real` (240 pages in
# folders up to four levels deep, with code in several languages, tables, pictures,
# Mermaid diagrams and many outside links), read in zenip and as the site
# `bench/support/static_site.mjs` renders ahead of time, served by a plain file server
# (python3 -m http.server, speaking HTTP/1.1: its connections kept alive). Each page is
# read until it is still on screen, as bench/support/first_page.mjs says: the first page
# in a fresh tab and in a cold browser, a reload half way down, a move by the list of
# pages to the page after it, and the bytes and requests of a cold first page; the pages
# that draw a diagram also on their own. The zenip server, the file server and Chromium are pinned to
# the same cores (taskset), the run repeated on each count of cores asked for; prints
# each figure beside the static site's with the ratio and its goal (first page at most
# 1.5 times; a reload and a move by the list of pages at most the static site's whole
# load of a page), the cores and the machine's load.
#
#   bench/first_page.sh [path/to/zenip]     (default: build/zenip)
#   ZENIP_BENCH_CORES="2 8"   the counts of cores, each run pinned to that many
#   ZENIP_BENCH_FROM=0        the first of them (default: the machine's last cores)
#   ZENIP_BENCH_PAGES=12      how many of the book's 240 pages are read, spread over it
#   ZENIP_BENCH_DIAGRAM_PAGES=5  how many of its pages that draw a diagram are figured on
#                             their own (read besides, where not among those above)
#   ZENIP_BENCH_WIDTH=1400    the window's width
#   ZENIP_BENCH_RELOADS=3     how many times each page is reloaded half way down
#   ZENIP_BENCH_SHAPE=real    the book's shape (gen-book.py --shape): "listings" writes it
#                             with HTML of its own around its code and notes
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${ZENIP_BENCH_PINNED:-}" ]; then
  cores=$(nproc)
  for count in ${ZENIP_BENCH_CORES:-2 8}; do
    if [ "$count" -gt "$cores" ]; then
      echo "$count cores asked for, $cores here: skipped"
      continue
    fi
    # The last cores unless told the first (ZENIP_BENCH_FROM): the first ones are where
    # the system puts most of its own work.
    from=${ZENIP_BENCH_FROM:-$((cores - count))}
    list="$from-$((from + count - 1))"
    echo "== pinned to $count cores ($list), load $(cut -d' ' -f1-3 /proc/loadavg)"
    ZENIP_BENCH_PINNED="$list" taskset -c "$list" "$0" "$@"
  done
  exit 0
fi

source "$here/bench/support/server_home.sh" "${1:-}" 1
export ZENIP_NO_DESKTOP=1  # the pages are driven in Chromium: no desktop app for them
web="$here/web"
book="$home/book"
site="$home/site"
python3 "$here/tools/gen-book.py" "$book" 240 --shape "${ZENIP_BENCH_SHAPE:-real}" >/dev/null
{
  read -r line
  read -r -a all <<<"$line"
  read -r line
  read -r -a drawing <<<"$line"
} < <(node "$here/bench/support/static_site.mjs" "$web" "$book" "$site")
# The pages read: spread evenly over the book in reading order, from its home page on,
# so that short and long pages, folders' home pages and pages deep in folders all come.
count=${ZENIP_BENCH_PAGES:-12}
keys=()
for ((at = 0; at < count && at < ${#all[@]}; at++)); do keys+=("${all[$((at * ${#all[@]} / count))]}"); done
# The pages that draw a diagram, figured on their own (a median of every page hides the
# few of them): spread evenly over those the book holds, the warming page left out.
diagram_count=${ZENIP_BENCH_DIAGRAM_PAGES:-5}
drawn=()
for key in "${drawing[@]}"; do [ "$key" != "${all[1]}" ] && drawn+=("$key"); done
diagram_keys=()
for ((at = 0; at < diagram_count && at < ${#drawn[@]}; at++)); do diagram_keys+=("${drawn[$((at * ${#drawn[@]} / diagram_count))]}"); done

# The plain file server, on a port of its own choosing, named on its first line; its
# connections kept alive, as a browser's to any documentation site are.
python3 -u -m http.server 0 --protocol HTTP/1.1 --bind 127.0.0.1 --directory "$site" >"$home/files.log" 2>&1 &
files=$!
stop_all() {
  kill "$files" 2>/dev/null || true
  cleanup
}
trap stop_all EXIT
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$home/files.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
static_url="http://127.0.0.1:$port"

cd "$home"
# No previews of the outside links: their hosts are out of reach here, and whether such a
# look-up fails at once or only after a while is the network's doing, not the pages'; a
# static site shows none either.
"$zenip" config set privacy.link_previews false >/dev/null
"$zenip" status >/dev/null  # starts the server in the background; not timed
id=$("$zenip" --json open "$book" --session first-page --force --no-open |
  node -p 'JSON.parse(require("fs").readFileSync(0, "utf8")).id')
url=$(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).url' "$home/runtime.json")

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# A step reads every page one way: with the pages that draw a diagram besides, it takes
# longer than a browser test's step may.
export ZENIP_BROWSER_STEP_LIMIT_MS=${ZENIP_BROWSER_STEP_LIMIT_MS:-1200000}
# The page the fresh tabs' browser reads first: one just after the first page read.
figures=$(node "$here/bench/support/first_page.mjs" "$web" "$url" "$id" "$static_url" "${all[1]}" "${keys[@]}" -- "${diagram_keys[@]}")

node - "$ZENIP_BENCH_PINNED" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)" "${#keys[@]}" "${#diagram_keys[@]}" "$figures" <<'EOF'
const [cpus, loadBefore, loadAfter, count, diagramCount, text] = process.argv.slice(2);
const seen = JSON.parse(text);
console.log(`cores ${cpus}, load before ${loadBefore}, after ${loadAfter}; ${count} pages of the ${process.env.ZENIP_BENCH_SHAPE ?? "real"}-shaped book, medians`);
for (const name of ["cold", "tabs", "zenip", "static"]) {
  if (seen[name]?.failed !== undefined) console.log(`${name} failed: ${seen[name].failed}`);
}
let ours = seen.zenip ?? {};
let theirs = seen.static ?? {};
console.log(`${"".padEnd(28)} ${"zenip".padStart(9)} ${"static".padStart(9)} ${"ratio".padStart(6)}  goal`);
const row = (name, key, unit, goal) => {
  const mine = ours[`${key}_median`];
  const reference = theirs[`${key}_median`];
  const ratio = typeof mine === "number" && reference > 0 ? mine / reference : NaN;
  const verdict = goal === undefined ? "" : ratio <= goal ? `≤ ${goal}× met` : `≤ ${goal}× NOT met`;
  console.log(`${name.padEnd(28)} ${`${mine} ${unit}`.padStart(9)} ${`${reference} ${unit}`.padStart(9)} ${ratio.toFixed(2).padStart(6)}  ${verdict}`);
};
row("first page, fresh tab", "tab", "ms", 1.5);
row("first page, cold browser", "cold", "ms", 1.5);
row("reload mid-page", "reload", "ms", 1);
row("move by the page list", "move", "ms", 1);
row("  its article: fresh tab", "tab_article", "ms");
row("  its article: cold browser", "cold_article", "ms");
row("  its article: reload", "reload_article", "ms");
row("  its article: move", "move_article", "ms");
const kib = (site) => (site.bytes_median / 1024).toFixed(0);
console.log(`${"bytes of a cold first page".padEnd(28)} ${`${kib(ours)} KiB`.padStart(9)} ${`${kib(theirs)} KiB`.padStart(9)} ${(ours.bytes_median / theirs.bytes_median).toFixed(2).padStart(6)}`);
console.log(`${"requests of it".padEnd(28)} ${String(ours.requests_median).padStart(9)} ${String(theirs.requests_median).padStart(9)}`);
// The pages that draw a diagram, on their own: Mermaid is in the browser on both sites.
ours = seen.zenip_diagrams ?? {};
theirs = seen.static_diagrams ?? {};
if (ours.tab_median !== undefined) {
  console.log(`${diagramCount} pages that draw a diagram, medians`);
  row("first page, fresh tab", "tab", "ms", 1);
  row("first page, cold browser", "cold", "ms", 1);
  row("reload at its diagram", "reload", "ms", 1);
  row("move by the page list", "move", "ms", 1);
  row("  its article: fresh tab", "tab_article", "ms");
  row("  its article: reload", "reload_article", "ms");
  console.log(`${"bytes of a cold first page".padEnd(28)} ${`${kib(ours)} KiB`.padStart(9)} ${`${kib(theirs)} KiB`.padStart(9)} ${(ours.bytes_median / theirs.bytes_median).toFixed(2).padStart(6)}`);
  console.log(`${"requests of it".padEnd(28)} ${String(ours.requests_median).padStart(9)} ${String(theirs.requests_median).padStart(9)}`);
}
console.log(`every figure: ${JSON.stringify(seen)}`);
EOF
