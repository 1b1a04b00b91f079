// The lines of a code block as its fence describes them (the block's `code_lines`, read
// by the server from `source`, `marks`, `note` and `diff`): marked lines lit with their
// number, which a `[n]` in the page's text lights too; a note's token underlined, the
// note on hover; a diff's added and removed lines shaded, numbered by the new version.
// Drawn over the code, so the highlighted text stays as it is.
import { el } from "../dom";
import type { CodeLines, CodeNote } from "../generated/records";
import { isRemovedLine, lineNumbers } from "./diff_lines";
import "./code_marks.css";

// The code lines of each `pre` whose block has them, given as its HTML is inserted.
const linesOfBlock = new WeakMap<HTMLElement, CodeLines>();

// Gives the code blocks under `root` (one block's HTML) the block's code lines.
export function giveCodeLines(root: ParentNode, lines: CodeLines | null | undefined): void {
  if (lines == null) return;
  for (const pre of root.querySelectorAll<HTMLElement>("pre")) linesOfBlock.set(pre, lines);
}

// The text range of `token` on row `row` of the code, over its highlighted spans.
function tokenRange(code: HTMLElement, row: number, token: string): Range | undefined {
  const text = code.textContent;
  let from = 0;
  for (let at = 0; at < row; at += 1) {
    const end = text.indexOf("\n", from);
    if (end < 0) return undefined;
    from = end + 1;
  }
  const lineEnd = text.indexOf("\n", from);
  const found = text.slice(from, lineEnd < 0 ? undefined : lineEnd).indexOf(token);
  if (token === "" || found < 0) return undefined;
  const start = from + found;
  const range = document.createRange();
  let seen = 0;
  const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const length = node.nodeValue?.length ?? 0;
    if (start >= seen && start < seen + length) range.setStart(node, start - seen);
    if (start + token.length > seen && start + token.length <= seen + length) {
      range.setEnd(node, start + token.length - seen);
      return range;
    }
    seen += length;
  }
  return undefined;
}

const noteRanges: Range[] = [];

function underline(range: Range): void {
  noteRanges.push(range);
  const registry = (CSS as unknown as { highlights?: Map<string, unknown> }).highlights;
  const Made = (window as unknown as { Highlight?: new (...ranges: Range[]) => unknown }).Highlight;
  if (registry !== undefined && Made !== undefined) registry.set("code-note", new Made(...noteRanges.filter((kept) => kept.startContainer.isConnected)));
}

// The note of a token, under it while the pointer is on it or it has the focus.
function showNoteOnHover(hit: HTMLElement, text: string): void {
  let tip: HTMLElement | undefined;
  const show = (): void => {
    if (tip !== undefined) return;
    // Over the page rather than in the block, which would cut it at its edges.
    tip = el("span", { class: "code-note-tip", role: "tooltip" }, text);
    document.body.appendChild(tip);
    const box = hit.getBoundingClientRect();
    const room = document.documentElement.clientWidth;
    tip.style.left = `${Math.max(4, Math.min(box.left, room - tip.offsetWidth - 4))}px`;
    const below = box.bottom + 4;
    tip.style.top = `${below + tip.offsetHeight > window.innerHeight ? box.top - tip.offsetHeight - 4 : below}px`;
  };
  const hide = (): void => {
    tip?.remove();
    tip = undefined;
  };
  hit.addEventListener("mouseenter", show);
  hit.addEventListener("mouseleave", hide);
  hit.addEventListener("focus", show);
  hit.addEventListener("blur", hide);
}

// The marks of a page (or a message) are numbered through it in the order they stand.
export interface MarkNumbers {
  next: number;
}

// Numbers the block's marks now, in block order, and draws them once the block is
// highlighted and on screen.
export function numberMarks(pre: HTMLElement, numbers: MarkNumbers): void {
  const count = linesOfBlock.get(pre)?.marks?.length ?? 0;
  pre.dataset["firstMark"] = String(numbers.next);
  numbers.next += count;
}

export function whenShown(node: HTMLElement, draw: () => void, frames = 120): void {
  if (node.isConnected) draw();
  else if (frames > 0) requestAnimationFrame(() => whenShown(node, draw, frames - 1));
}

// Calls `place` once `pre` has a box of its own: at once when it has, else when it gets
// one (a message drawn in a conversation not opened yet, whose body is not displayed).
function onceLaidOut(pre: HTMLElement, place: () => void): void {
  if (pre.getClientRects().length > 0) {
    place();
    return;
  }
  const sizes = new ResizeObserver(() => {
    if (!pre.isConnected) sizes.disconnect();
    else if (pre.getClientRects().length > 0) {
      sizes.disconnect();
      place();
    }
  });
  sizes.observe(pre);
}

// Draws the marks, notes and diff shading of one block. The bars stand in rows of the
// code's line height from the code's top (the block's padding, which the layer takes):
// set by the style alone, they stand on their lines whenever the block is laid out (a
// message drawn while its conversation was closed read the code's place as 0, and its
// bars stood a padding above their lines).
export function markCode(pre: HTMLElement, code: HTMLElement): void {
  if (pre.querySelector(":scope > .code-layer") !== null) return;
  let numbered = Number(pre.dataset["firstMark"] ?? "1") || 1;
  const next = (): number => numbered++;
  const given = linesOfBlock.get(pre);
  const marks = given?.marks ?? [];
  const notes = given?.notes ?? [];
  const diff = given?.diff === true;
  if (marks.length === 0 && notes.length === 0 && !diff) return;
  const lines = code.textContent.replace(/\n$/, "").split("\n");
  const numbers = lineNumbers(lines, given?.start ?? 1, diff);
  const style = getComputedStyle(code);
  const height = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.5;
  const layer = el("div", { class: "code-layer", "aria-hidden": "true" });
  layer.style.gridTemplateRows = `repeat(${lines.length}, ${height}px)`;
  const bar = (row: number, klass: string): HTMLElement => {
    const node = el("div", { class: klass });
    node.style.gridRow = String(row + 1);
    return node;
  };
  if (diff) {
    lines.forEach((line, row) => {
      if (line.startsWith("+")) layer.appendChild(bar(row, "code-added"));
      else if (isRemovedLine(line)) layer.appendChild(bar(row, "code-removed"));
    });
  }
  for (const line of marks) {
    const row = numbers.indexOf(line);
    const n = next();
    if (row < 0) continue;
    const mark = bar(row, "code-mark");
    mark.dataset["mark"] = String(n);
    mark.dataset["line"] = String(line);
    layer.appendChild(mark);
  }
  pre.classList.add("code-marked");
  pre.prepend(layer);
  // A token's place is measured in the laid-out code.
  if (notes.length > 0) onceLaidOut(pre, () => placeNotes(pre, code, notes, numbers));
}

function placeNotes(pre: HTMLElement, code: HTMLElement, notes: CodeNote[], numbers: (number | undefined)[]): void {
  for (const note of notes) {
    const row = numbers.indexOf(note.line);
    const range = row < 0 ? undefined : tokenRange(code, row, note.token);
    if (range === undefined) continue;
    underline(range);
    // The token takes the note's text on hover.
    const box = range.getBoundingClientRect();
    const frame = pre.getBoundingClientRect();
    const hit = el("span", { class: "code-note", tabindex: "0", "data-token": note.token, role: "note", "aria-label": `${note.token}: ${note.text}` });
    hit.style.left = `${box.left - frame.left + pre.scrollLeft}px`;
    hit.style.top = `${box.top - frame.top + pre.scrollTop}px`;
    hit.style.width = `${box.width}px`;
    hit.style.height = `${box.height}px`;
    pre.appendChild(hit);
    showNoteOnHover(hit, note.text);
  }
}

// `[n]` in the page's text lights the mark numbered n, and the mark lights it; `count`
// marks stand in the page.
export function linkMarkReferences(content: HTMLElement, count: number): void {
  if (count === 0) return;
  const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => (node.parentElement?.closest("pre, code, a, .code-ref") !== null ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) if (/\[\d+\]/.test(node.nodeValue ?? "")) nodes.push(node as Text);
  for (const node of nodes) {
    const pieces: (string | HTMLElement)[] = [];
    let from = 0;
    const text = node.nodeValue ?? "";
    for (const match of text.matchAll(/\[(\d+)\]/g)) {
      const n = Number(match[1]);
      if (n < 1 || n > count) continue;
      pieces.push(text.slice(from, match.index), el("span", { class: "code-ref", "data-mark": match[1] ?? "", tabindex: "0" }, match[0]));
      from = match.index + match[0].length;
    }
    if (pieces.length === 0) continue;
    pieces.push(text.slice(from));
    node.replaceWith(...pieces);
  }
  lightMarksOfNumber(content, ".code-ref, .code-mark");
}

// While the pointer or the focus is on an element matching `from` under `root`, every
// element under `root` of the same mark number is lit.
export function lightMarksOfNumber(root: HTMLElement, from: string): void {
  const light = (event: Event, on: boolean): void => {
    const target = event.target instanceof Element ? event.target.closest<HTMLElement>(from) : null;
    const n = target?.dataset["mark"];
    if (n === undefined) return;
    for (const node of root.querySelectorAll<HTMLElement>(`[data-mark="${CSS.escape(n)}"]`)) {
      if (on) node.dataset["lit"] = "";
      else delete node.dataset["lit"];
    }
  };
  root.addEventListener("mouseover", (event) => light(event, true));
  root.addEventListener("mouseout", (event) => light(event, false));
  root.addEventListener("focusin", (event) => light(event, true));
  root.addEventListener("focusout", (event) => light(event, false));
}
