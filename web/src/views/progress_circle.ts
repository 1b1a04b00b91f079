// The plan progress beside a page in the page list: a ring filled as far as its task
// items are done, with the count (3/7). Shown where the reader's `page_progress` says,
// unless the book file or the page (for itself and its sub pages) decides otherwise.
import type { BookOutline, PageEntry } from "../generated/records";
import { readingSettings } from "../appearance";
import { el } from "../dom";

export function showsProgress(book: BookOutline, page: PageEntry): boolean {
  const byId = new Map(book.pages.map((entry) => [entry.id, entry]));
  const seen = new Set<string>();
  for (let up: PageEntry | undefined = page; up !== undefined && !seen.has(up.id); up = up.parent == null ? undefined : byId.get(up.parent)) {
    seen.add(up.id);
    if (up.show_progress != null) return up.show_progress;
  }
  return book.show_progress ?? readingSettings().pageProgress;
}

const svg = "http://www.w3.org/2000/svg";

export function progressCircle(done: number, total: number): HTMLElement {
  const ring = document.createElementNS(svg, "svg");
  ring.setAttribute("viewBox", "0 0 16 16");
  ring.setAttribute("class", "nav-progress-ring");
  ring.setAttribute("aria-hidden", "true");
  const circle = (klass: string): SVGCircleElement => {
    const node = document.createElementNS(svg, "circle");
    node.setAttribute("cx", "8");
    node.setAttribute("cy", "8");
    node.setAttribute("r", "6");
    node.setAttribute("pathLength", "100");
    node.setAttribute("class", klass);
    return node;
  };
  const filled = circle("nav-progress-done");
  filled.setAttribute("stroke-dasharray", `${Math.round((100 * done) / Math.max(1, total))} 100`);
  ring.append(circle("nav-progress-track"), filled);
  const label = `${done}/${total}`;
  const node = el("span", { class: "nav-progress", "data-state": done === total ? "done" : "open", title: `${label} tasks done` }, label);
  node.prepend(ring);
  return node;
}
