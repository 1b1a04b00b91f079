// The rules of the reading place that need no page: which page a document reopens on,
// whether the first page drawn goes back to the place left, and the arithmetic that
// records a place as a share of the block at the view's top edge and finds it again in
// another layout. reading_place.ts measures the page and scrolls it by these.
import type { Reading } from "../api";
import type { BookOutline } from "../generated/records";

// The ancestors of a page, nearest first.
export function aboveOf(book: BookOutline, page: string): string[] {
  const parents = new Map(book.pages.map((entry) => [entry.id, entry.parent]));
  const above: string[] = [];
  for (let up = parents.get(page); up != null && !above.includes(up); up = parents.get(up)) above.push(up);
  return above;
}

// The page to reopen: the one read last, else the nearest of its ancestors the book
// still has; none leaves the book's home.
export function pageToReopen(book: BookOutline, reading: Reading | undefined): string | undefined {
  if (reading === undefined) return undefined;
  const listed = new Set(book.pages.map((entry) => entry.id));
  return [reading.page, ...(reading.above ?? [])].find((page) => listed.has(page));
}

// What the first page drawn stands on: its id, the address's heading ("" for none), and
// whether the tab was opened on a thread's address.
export interface FirstDrawn {
  page: string | undefined;
  hash: string;
  openedOnThread: boolean;
}

// The place the first page drawn goes back to: the one left, when it is on that page.
// An address with a heading in it, or a tab opened on a thread, keeps its own place.
export function readingToRestore(reading: Reading | undefined, drawn: FirstDrawn): Reading | undefined {
  if (reading === undefined || drawn.openedOnThread || drawn.hash !== "") return undefined;
  return reading.page === drawn.page ? reading : undefined;
}

// A block's box on screen, as the browser measures it.
export interface BlockBox {
  top: number;
  height: number;
}

// The share of the block above the view's top edge `edge`, up to 1, to a thousandth;
// below 0 where the block starts below the edge (the edge in the room between two
// blocks, or above the first one, in the title's properties): a place there is found
// again as exactly as one inside a block.
export function shareAbove(box: BlockBox, edge: number): number {
  const share = Math.min(1, (edge - box.top) / Math.max(1, box.height));
  return Math.round(share * 1000) / 1000;
}

// The scroll offset that brings `share` of the block above the top edge `edge` again,
// from the page scrolled at `scrollY` with the block at `box`.
export function scrollForShare(scrollY: number, box: BlockBox, share: number, edge: number): number {
  return Math.round(scrollY + box.top + share * Math.max(1, box.height) - edge);
}
