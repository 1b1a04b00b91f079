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

// The room each run of the list `from` takes, given to the same run of `to`, its
// drawing anew, until `to` lays it out: a run never laid out takes the room its rows are
// guessed at, and the list drawn again keeps the scroll the reader left it at only if
// every run above stands as high as before.
export function keepRunHeights(from: Element, to: Element): void {
  giveHeights([...from.querySelectorAll<HTMLElement>(".nav-run")], [...to.querySelectorAll<HTMLElement>(".nav-run")]);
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
