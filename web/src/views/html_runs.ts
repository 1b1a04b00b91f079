// A page's own HTML often holds Markdown between its tags: a table of two cells, each
// with a picture written as Markdown, a <details> or a centred <div> around a
// paragraph. The blank lines around the Markdown split it into blocks, and each block
// drawn on its own would have the browser close the table at the end of its first
// block, leaving an empty box and the pictures below it. Such a run of blocks is
// drawn as one piece of HTML instead, the blocks between its tags put back where they
// stand in it, each still its own block.
import type { PageBlock } from "../generated/records";

// The elements whose opening in one block and closing in a later one hold a run.
const holders = new Set([
  "table", "thead", "tbody", "tfoot", "tr", "td", "th", "div", "center", "details", "section", "article",
  "aside", "figure", "blockquote", "p", "listing",
]);

// How many holding elements `html` leaves open (less than nothing when it closes more).
export function openedDepth(html: string): number {
  let depth = 0;
  const withoutComments = html.replace(/<!--[\s\S]*?-->/g, "");
  for (const match of withoutComments.matchAll(/<(\/?)([a-zA-Z][a-zA-Z0-9-]*)\b[^>]*?(\/?)>/g)) {
    const name = (match[2] ?? "").toLowerCase();
    if (!holders.has(name) || match[3] === "/") continue;
    depth += match[1] === "/" ? -1 : 1;
  }
  return depth;
}

export interface HtmlRun {
  first: number;  // the HTML block that opens the run
  last: number;   // the block that closes it (the page's last when none does)
}

// The runs of `blocks`: each starts at an HTML block that leaves elements open and
// ends with the block whose HTML closes them.
export function htmlRuns(blocks: readonly PageBlock[]): HtmlRun[] {
  const runs: HtmlRun[] = [];
  for (let i = 0; i < blocks.length; i += 1) {
    const block = blocks[i];
    if (block?.kind !== "html" || block.html == null) continue;
    let depth = openedDepth(block.html);
    if (depth <= 0) continue;
    let last = i;
    for (let j = i + 1; j < blocks.length && depth > 0; j += 1) {
      last = j;
      const inner = blocks[j];
      if (inner?.kind === "html" && inner.html != null) depth += openedDepth(inner.html);
    }
    if (last > i) runs.push({ first: i, last });
    i = last;
  }
  return runs;
}

// Draws each run into its first block's node: `fill` puts the joined HTML there, and
// the nodes of the blocks that are no HTML take the places kept for them. Answers the
// nodes the page holds, the inner ones no longer among them.
export function joinHtmlRuns(blocks: readonly PageBlock[], nodes: HTMLElement[], fill: (node: HTMLElement, html: string) => void): HTMLElement[] {
  const kept: HTMLElement[] = [];
  let at = 0;
  for (const run of htmlRuns(blocks)) {
    kept.push(...nodes.slice(at, run.first));
    const holder = nodes[run.first];
    if (holder === undefined) break;
    let html = "";
    const inner: HTMLElement[] = [];
    for (let k = run.first; k <= run.last; k += 1) {
      const block = blocks[k];
      const node = nodes[k];
      if (block === undefined || node === undefined) continue;
      if (block.kind === "html" && block.html != null) {
        html += block.html;
      } else {
        // A span holds the place: it may stand inside a <p> that a div would close.
        html += `<span data-html-place="${inner.length}"></span>`;
        inner.push(node);
      }
    }
    fill(holder, html);
    for (const place of holder.querySelectorAll<HTMLElement>("span[data-html-place]")) {
      const node = inner[Number(place.dataset["htmlPlace"])];
      if (node !== undefined) place.replaceWith(node);
    }
    holder.classList.add("block-html-run");
    kept.push(holder);
    at = run.last + 1;
  }
  kept.push(...nodes.slice(at));
  return kept;
}
