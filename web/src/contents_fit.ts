// "On this page" beside the text ends at a whole entry: its list of entries scrolls on
// its own, under the column's title, and is as tall as the whole entries that fit the
// room the column has (down to where the floating boxes begin, or the window's foot),
// counted from the entry its scroll rests on. Cut at the room's edge, an entry stood
// half drawn over the boxes' top. The list's scroll comes to rest on an entry's top
// (app.css), so the same count holds after the reader scrolls it.
//
// The column sticks under the top bar, but before the page scrolls it stands lower, by
// the session's row above the book, and by less as the row scrolls away: its room is
// worked out from where it stands now (`--contents-drop`, app.css). Counted from the
// row's whole height, a column stuck under the bar on a page scrolled down ended that
// much short of the boxes, an entry that would fit left out.

import { onceNextFrame } from "./paint";

const column = (): HTMLElement | null => document.querySelector<HTMLElement>("#view > .book-screen > .toc-slot");

// The page's scroll at which the column reaches the top bar and sticks there: until
// then it stands lower by what is left of it. Worked out again at each fit (the bar,
// the row, the page and the window change the layout above the column, and each of
// them fits again), read against the page's scroll in between.
let sticksAt = 0;

function markStanding(slot: HTMLElement): void {
  const screen = slot.parentElement;
  if (screen === null) return;
  const outer = getComputedStyle(screen);
  const flowTop = screen.getBoundingClientRect().top + parseFloat(outer.paddingTop) + parseFloat(outer.borderTopWidth);
  sticksAt = scrollY + flowTop - (parseFloat(getComputedStyle(slot).top) || 0);
  markDrop(slot);
}

// Whether how far below the bar the column stands changed (and is set anew): written
// only then, a scroll with the row out of sight costs nothing but the page's scroll read.
function markDrop(slot: HTMLElement): boolean {
  const value = `${Math.ceil(Math.max(0, sticksAt - scrollY))}px`;
  if (slot.style.getPropertyValue("--contents-drop") === value) return false;
  slot.style.setProperty("--contents-drop", value);
  return true;
}

export function fitContents(): void {
  const slot = column();
  const list = slot?.querySelector<HTMLElement>(":scope > .page-toc > .toc-list");
  if (slot == null || list == null) return;
  markStanding(slot);
  const style = getComputedStyle(slot);
  const most = parseFloat(style.maxHeight);
  if (style.display === "none" || !Number.isFinite(most)) {
    unfit(slot, list);
    return;
  }
  // The room below the column's title. Fitted, the column keeps no padding at its foot
  // (app.css): the list has the room down to the column's end. Whole, it keeps the
  // padding it has at its top there too. Read from the style as it stands, the padding
  // went with the first fit, and the next fit counted the whole list short of the room
  // it now had, and cut it by one entry again.
  const above = list.getBoundingClientRect().top - slot.getBoundingClientRect().top + slot.scrollTop;
  const room = most - above;
  const entries = Array.from(list.children) as HTMLElement[];
  const heights = entries.map((entry) => entry.getBoundingClientRect().height);
  const total = heights.reduce((sum, height) => sum + height, 0);
  if (total <= room - parseFloat(style.paddingTop) + 0.5) {
    unfit(slot, list);
    return;
  }
  // From the first whole entry at the list's top down, then, at the list's end, upwards
  // again. A list scrolled to its end is counted from its last entry up: its end is a
  // place its scroll rests on too, where the top need not be an entry's.
  const listTop = list.getBoundingClientRect().top;
  const atEnd = list.scrollTop > 0 && list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
  let first = atEnd ? entries.length : entries.findIndex((entry) => entry.getBoundingClientRect().top >= listTop - 0.5);
  if (first < 0) first = 0;
  let last = first;
  let height = 0;
  while (last < entries.length && height + (heights[last] ?? 0) <= room + 0.5) height += heights[last++] ?? 0;
  while (last === entries.length && first > 0 && height + (heights[first - 1] ?? 0) <= room + 0.5) height += heights[--first] ?? 0;
  // Showing the list's end, the list stands scrolled as far as it goes, which the
  // browser keeps to a whole pixel, short of the first entry's top by a fraction (heights
  // are not whole pixels): the entry above it showed a sliver and the last one was cut
  // by as much. The list's end is then kept a whole pixel (the nearest) below where the
  // first entry begins, and a 64th of a pixel short, which the browser's layout counts
  // exactly, so that it stops there.
  if (last === entries.length && first > 0 && height > 0) {
    const top = heights.slice(0, first).reduce((sum, entry) => sum + entry, 0);
    height += top - Math.round(top) - 1 / 64;
  }
  // Room for not even one entry: the room it has, cut.
  const value = `${height > 0 ? height : Math.max(room, 0)}px`;
  if (list.style.maxHeight !== value) list.style.maxHeight = value;
  // The column then ends where its list does (app.css): the room below the last entry
  // is the gap the column keeps to the boxes anyway.
  if (slot.dataset["fitted"] === undefined) slot.dataset["fitted"] = "";
}

function unfit(slot: HTMLElement, list: HTMLElement): void {
  list.style.removeProperty("max-height");
  if (slot.dataset["fitted"] !== undefined) delete slot.dataset["fitted"];
}

const fitSoon = onceNextFrame(() => fitContents());

// Fitted again whenever the room or the entries may have changed: the window, the top
// bar, the session's row and the boxes below it (each sets a height the column's room
// is worked out from), the column drawn anew, the list's scroll at rest, and the page's
// scroll while it moves the column (the session's row scrolling into or out of sight).
export function startContentsFit(): void {
  const sizes = new ResizeObserver(fitSoon);
  sizes.observe(document.documentElement);
  new MutationObserver(fitSoon).observe(document.documentElement, { attributes: true, attributeFilter: ["style", "data-float-dock"] });
  let watched: Element | null = null;
  const watch = (): void => {
    const slot = column();
    if (slot !== watched) {
      if (watched !== null) sizes.unobserve(watched);
      watched = slot;
      if (slot !== null) sizes.observe(slot);
    }
    fitSoon();
  };
  const view = document.getElementById("view");
  if (view !== null) new MutationObserver(watch).observe(view, { childList: true, subtree: true });
  document.addEventListener("scrollend", (event) => {
    if (event.target instanceof Element && event.target.classList.contains("toc-list")) fitSoon();
  }, true);
  addEventListener("scroll", () => {
    if (watched instanceof HTMLElement && markDrop(watched)) fitSoon();
  }, { passive: true });
  watch();
}
