// Places in a shown page that a conversation can be about, both ways: what the human
// chose (selected words, a block, a diagram node or arrow, a region of a picture)
// becomes an anchor, and a thread's anchor is found again in the drawn page.
import type { BlockAnchor, Region } from "./threads";

// Words around a selection that tell two equal quotes of one block apart.
const contextLength = 32;

export function blockOf(node: Node | null): HTMLElement | null {
  const element = node instanceof Element ? node : (node?.parentElement ?? null);
  return element?.closest<HTMLElement>("article.page [data-block]") ?? null;
}

// The text offset of a point inside a block, counted as its text content counts.
function offsetIn(block: HTMLElement, node: Node, offset: number): number {
  const range = document.createRange();
  range.setStart(block, 0);
  range.setEnd(node, offset);
  return range.toString().length;
}

export interface Words {
  block: HTMLElement;
  anchor: BlockAnchor;
}

// The selected words, when the selection lies inside one block of the page.
export function wordsOfSelection(selection: Selection | null): Words | undefined {
  if (selection === null || selection.rangeCount === 0 || selection.isCollapsed) return undefined;
  const range = selection.getRangeAt(0);
  const block = blockOf(range.startContainer);
  if (block === null || blockOf(range.endContainer) !== block || block.dataset["block"] === undefined) return undefined;
  if (block.querySelector(".diagram") !== null) return undefined;
  const text = block.textContent;
  let start = offsetIn(block, range.startContainer, range.startOffset);
  let end = offsetIn(block, range.endContainer, range.endOffset);
  while (start < end && /\s/.test(text[start] ?? "")) start += 1;
  while (end > start && /\s/.test(text[end - 1] ?? "")) end -= 1;
  if (start === end) return undefined;
  const anchor: BlockAnchor = { type: "block", block: block.dataset["block"], quote: text.slice(start, end) };
  const prefix = text.slice(Math.max(0, start - contextLength), start);
  const suffix = text.slice(end, end + contextLength);
  if (prefix !== "") anchor.prefix = prefix;
  if (suffix !== "") anchor.suffix = suffix;
  return { block, anchor };
}

function commonSuffixLength(a: string, b: string): number {
  let n = 0;
  while (n < a.length && n < b.length && a[a.length - 1 - n] === b[b.length - 1 - n]) n += 1;
  return n;
}

function commonPrefixLength(a: string, b: string): number {
  let n = 0;
  while (n < a.length && n < b.length && a[n] === b[n]) n += 1;
  return n;
}

// Where the quote stands in the block's text: of several occurrences, the one whose
// surroundings match the anchor's prefix and suffix best.
export function quoteOffset(text: string, quote: string, prefix = "", suffix = ""): number | undefined {
  let best: number | undefined;
  let bestScore = -1;
  for (let at = text.indexOf(quote); at >= 0; at = text.indexOf(quote, at + 1)) {
    const score =
      commonSuffixLength(text.slice(0, at), prefix) + commonPrefixLength(text.slice(at + quote.length), suffix);
    if (score > bestScore) {
      best = at;
      bestScore = score;
    }
  }
  return best;
}

// Wraps the characters [start, end) of a block's text in marks, one per text node they
// touch; answers the marks.
export function wrapText(block: HTMLElement, start: number, end: number, make: () => HTMLElement): HTMLElement[] {
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  const pieces: { node: Text; from: number; to: number }[] = [];
  let seen = 0;
  for (let node = walker.nextNode() as Text | null; node !== null; node = walker.nextNode() as Text | null) {
    const length = node.data.length;
    const from = Math.max(start - seen, 0);
    const to = Math.min(end - seen, length);
    if (from < to) pieces.push({ node, from, to });
    seen += length;
    if (seen >= end) break;
  }
  return pieces.map(({ node, from, to }) => {
    const range = document.createRange();
    range.setStart(node, from);
    range.setEnd(node, to);
    const mark = make();
    range.surroundContents(mark);
    return mark;
  });
}

// ---- pictures

export const clampShare = (value: number): number => Math.min(1, Math.max(0, value));

// A region from two corners given in shares of the picture; a click without a drag is
// a point.
export function regionOf(x0: number, y0: number, x1: number, y1: number): Region {
  const round = (value: number): number => Math.round(clampShare(value) * 10000) / 10000;
  const left = Math.min(x0, x1);
  const top = Math.min(y0, y1);
  const w = Math.abs(x1 - x0);
  const h = Math.abs(y1 - y0);
  if (w < 0.01 && h < 0.01) return { x: round(x0), y: round(y0) };
  return { x: round(left), y: round(top), w: round(w), h: round(h) };
}
