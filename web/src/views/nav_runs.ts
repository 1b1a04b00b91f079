// A long list of the page list (a large book's pages, many open conversations) goes in
// runs of rows that the browser styles, lays out and paints only near the view
// (`content-visibility: auto` in the style sheet): a thousand rows would otherwise be
// laid out on every drawing of the list, and torn down again whenever the page goes.
import { el } from "../dom";

const rowsPerRun = 50;
const roomProperty = "contain-intrinsic-block-size";

export function inRuns(rows: HTMLElement[]): HTMLElement[] {
  if (rows.length <= 2 * rowsPerRun) return rows;
  const runs: HTMLElement[] = [];
  for (let at = 0; at < rows.length; at += rowsPerRun) {
    const part = rows.slice(at, at + rowsPerRun);
    const run = el("li", { class: "nav-run" }, el("ul", { class: "nav-list" }, ...part));
    // Through the style object, which writes the attribute as it reads again once the
    // room a run is given is taken back (sameList).
    run.style.setProperty("--rows", String(part.length));
    runs.push(run);
  }
  return runs;
}

// The book's own list (`list`, drawn from its tree) in a book of more rows than a long
// list runs to: each folder at its head a run of its own, as the server draws it
// (first_page_nav.cpp), named by its folder. A list of more entries than that at its
// head is in runs of rows already.
export function folderRuns(list: HTMLElement): HTMLElement {
  const entries = [...list.children] as HTMLElement[];
  if (entries.some((entry) => entry.classList.contains("nav-run"))) return list;
  // Each entry's rows: its own and those of the rows inside it (not the runs of rows).
  const rows = entries.map((entry) => entry.querySelectorAll("li:not(.nav-run)").length + 1);
  if (rows.reduce((sum, count) => sum + count, 0) <= 2 * rowsPerRun) return list;
  for (const [at, entry] of entries.entries()) {
    const folder = entry.querySelector<HTMLElement>(":scope > details[data-folder]")?.dataset["folder"];
    if (folder === undefined) continue;
    entry.style.setProperty("--rows", String(rows[at]));
    entry.classList.add("nav-run");
    entry.dataset["run"] = folder;
  }
  return list;
}

// The room each run of the list `from` takes, given to the same run of `to`, its
// drawing anew, until `to` lays it out: a run never laid out takes the room its rows are
// guessed at, and the list drawn again keeps the scroll the reader left it at only if
// every run above stands as high as before. A folder's run is the same run as its
// folder's; a run of rows the one at its place in the same folder's run (or outside any).
// A folder's run the server drew far from the open page's row, its rows not built
// (`data-far`), stands so in the drawing anew too while the list shows the same page's
// row: laid out as the server's was, only its room, so the drawing shows the very pixels
// the server's did (a run the browser finds near and lays out takes its own height, a
// little off the room it was given). The reader's first touch of the list lets each run
// be laid out near the view (releaseRunMarks).
export function keepRunHeights(from: Element, to: Element): void {
  const runs = new Map<string, HTMLElement>();
  for (const [key, run] of keyedRuns(from)) runs.set(key, run);
  const before: HTMLElement[] = [];
  const after: HTMLElement[] = [];
  const samePage = currentPage(from) === currentPage(to);
  const shown = shownPart(from);
  const keep = (was: HTMLElement, run: HTMLElement): void => {
    before.push(was);
    after.push(run);
    if (!samePage) return;
    for (const mark of runMarks) {
      // A run drawn far that stands in view (in a window taller than the server reckons
      // with) shows only its room: the drawing anew lays its rows out.
      if (!was.hasAttribute(mark) || (mark === "data-far" && meets(was.getBoundingClientRect(), shown))) continue;
      run.setAttribute(mark, "");
    }
  };
  for (const [key, run] of keyedRuns(to)) {
    const was = runs.get(key);
    if (was === undefined) continue;
    runs.delete(key);
    keep(was, run);
  }
  // A folder the server held inside a near run (out of the list's view) is a run of its
  // own in the drawing anew too, while the list shows the same page's row, so that its
  // rows keep only the room the server's did, or stand as the server's were built.
  if (samePage) {
    for (const was of runs.values()) {
      const folder = was.dataset["run"];
      if (folder === undefined || was.parentElement?.closest(".nav-run[data-run]") == null) continue;
      const row = to.querySelector(`details[data-folder="${CSS.escape(folder)}"]`)?.parentElement;
      if (row == null || row.tagName !== "LI" || row.classList.contains("nav-run")) continue;
      row.classList.add("nav-run");
      row.dataset["run"] = folder;
      row.style.setProperty("--rows", was.style.getPropertyValue("--rows"));
      keep(was, row);
    }
  }
  giveHeights(before, after);
}

// The part of the window the list `list` shows, its scrolling column's box within it.
function shownPart(list: Element): DOMRect {
  const column = list.closest(".nav-slot")?.getBoundingClientRect();
  const top = Math.max(0, column?.top ?? 0);
  const bottom = Math.min(window.innerHeight, column?.bottom ?? window.innerHeight);
  const left = Math.max(0, column?.left ?? 0);
  const right = Math.min(window.innerWidth, column?.right ?? window.innerWidth);
  return new DOMRect(left, top, Math.max(0, right - left), Math.max(0, bottom - top));
}

function meets(box: DOMRect, part: DOMRect): boolean {
  return part.width > 0 && part.height > 0 && box.bottom > part.top && box.top < part.bottom && box.right > part.left && box.left < part.right;
}

const runMarks = ["data-far", "data-near"];

// Every run of the list `root` laid out as any run, near the view.
export function releaseRunMarks(root: Element): void {
  for (const run of root.querySelectorAll<HTMLElement>(".nav-run[data-far], .nav-run[data-near]")) {
    for (const mark of runMarks) run.removeAttribute(mark);
  }
}

function currentPage(list: Element): string | undefined {
  return list.querySelector<HTMLElement>('a.nav-page[aria-current="page"]')?.dataset["page"];
}

function keyedRuns(list: Element): [string, HTMLElement][] {
  const counts = new Map<string, number>();
  return [...list.querySelectorAll<HTMLElement>(".nav-run")].map((run) => {
    const folder = run.dataset["run"];
    if (folder !== undefined) return [`folder ${folder}`, run];
    const within = run.parentElement?.closest<HTMLElement>(".nav-run[data-run]")?.dataset["run"] ?? "";
    const at = counts.get(within) ?? 0;
    counts.set(within, at + 1);
    return [`${within} ${at}`, run];
  });
}

// Whether the list `drawn` shows what `shown` does: the room kept for the runs of
// `shown` (above) is not a part of what it shows.
export function sameList(shown: Element, drawn: Element): boolean {
  const kept = [...shown.querySelectorAll<HTMLElement>(".nav-run")].map((run) => ({ run, height: run.style.getPropertyValue(roomProperty) }));
  for (const { run } of kept) run.style.removeProperty(roomProperty);
  const same = shown.isEqualNode(drawn);
  for (const { run, height } of kept) if (height !== "") run.style.setProperty(roomProperty, height);
  return same;
}

// The rows of `list` replaced by `rows` (from `inRuns`), each run as high as before.
export function replaceRows(list: Element, rows: HTMLElement[]): void {
  giveHeights([...list.querySelectorAll<HTMLElement>(":scope > .nav-run")], rows.filter((row) => row.classList.contains("nav-run")));
  list.replaceChildren(...rows);
}

function giveHeights(before: HTMLElement[], after: HTMLElement[]): void {
  for (let at = 0; at < Math.min(before.length, after.length); at += 1) {
    const height = before[at]?.getBoundingClientRect().height ?? 0;
    if (height > 0) after[at]?.style.setProperty(roomProperty, `auto ${height}px`);
  }
}
