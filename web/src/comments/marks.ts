// Marks of the open conversations in the drawn page: highlighted words, a marked block,
// a marked diagram node or arrow, a marked part of an SVG picture, a framed region of a
// picture, each with the thread's number. A mark is focusable; clicking it or pressing
// Enter on it opens its thread. A mark on a block that changed since it was made (its
// picture's file replaced) says so.
import { el } from "../dom";
import { changedWords, placeChanged } from "./changed_places";
import type { BlockChecksums } from "./changed_places";
import { diagramParts, sameArrow } from "./diagram_parts";
import { quoteOffset, wrapText } from "./places";
import { pluginPartLabel, pluginPartNode } from "../plugins/plugin_block";
import { focusedElement, inPage, pictureRoots, pictureSvg } from "../svg_picture";
import { svgParts } from "../svg_parts";
import { keepPartStyle } from "./part_marks";
import { locateBlock } from "./gone_places";
import type { BlockTexts } from "./gone_places";
import type { Anchor, BlockAnchor, Reference, Thread } from "./threads";
import { threadNumber } from "./threads";
import { showsUnreadDot } from "./unread_dot";

const svgNamespace = "http://www.w3.org/2000/svg";

// Every element of the page part, and of the pictures drawn in it, that the selector takes.
function allIn(article: HTMLElement, selector: string): Element[] {
  return [article, ...pictureRoots(article)].flatMap((root) => Array.from(root.querySelectorAll(selector)));
}

export function clearMarks(article: HTMLElement): void {
  for (const mark of article.querySelectorAll("mark.zc-mark")) {
    const parent = mark.parentNode;
    if (parent === null) continue;
    mark.replaceWith(...Array.from(mark.childNodes));
    parent.normalize();
  }
  for (const node of allIn(article, ".zc-region, .zc-region-changed, .zc-block-badges, .zc-node-number, .zc-part-badges, .zc-part-aside")) node.remove();
  for (const node of allIn(article, ".zc-marked")) {
    node.classList.remove("zc-marked", "zc-unread");
    node.removeAttribute("data-threads");
  }
}

function markAttributes(node: Element, thread: Thread): void {
  node.setAttribute("data-thread", thread.id);
  node.setAttribute("data-number", threadNumber(thread));
  node.setAttribute("tabindex", "0");
  node.setAttribute("role", "button");
  node.setAttribute("aria-label", `Conversation ${threadNumber(thread)}`);
  if (showsUnreadDot(thread)) node.classList.add("zc-unread");
}

function addThreadTo(node: Element, thread: Thread): void {
  const list = (node.getAttribute("data-threads") ?? "").split(" ").filter((id) => id !== "");
  if (!list.includes(thread.id)) list.push(thread.id);
  node.setAttribute("data-threads", list.join(" "));
  node.classList.add("zc-marked");
  if (showsUnreadDot(thread)) node.classList.add("zc-unread");
}

// The mark of a place whose block changed since: told apart by its look and its name.
function markChanged(node: Element, thread: Thread): void {
  node.classList.add("zc-changed");
  node.setAttribute("aria-label", `Conversation ${threadNumber(thread)}, ${changedWords}`);
  node.setAttribute("title", changedWords);
}

function blockBadge(block: HTMLElement, thread: Thread, changed = false): void {
  let badges = block.querySelector<HTMLElement>(":scope > .zc-block-badges");
  if (badges === null) {
    badges = el("span", { class: "zc-block-badges" });
    block.prepend(badges);
  }
  const badge = el("span", { class: "zc-badge" });
  markAttributes(badge, thread);
  if (changed) markChanged(badge, thread);
  badges.append(badge);
  addThreadTo(block, thread);
}

// A badge on the layer of a figma block that the thread names.
function markLayer(block: HTMLElement, part: string, thread: Thread): boolean {
  const layer = Array.from(block.querySelectorAll<HTMLElement>(".figma-layer[data-part]")).find((node) => node.dataset["part"] === part);
  if (layer === undefined) return false;
  const badge = el("span", { class: "zc-badge" });
  markAttributes(badge, thread);
  layer.after(badge);
  addThreadTo(layer, thread);
  return true;
}

// The thread of a part of a plugin's drawing: a badge on the part where the drawing shows
// it, else a line beside the block naming the part, with the badge.
function markPluginPart(block: HTMLElement, part: string, thread: Thread): boolean {
  // Only a drawing with parts (a plugin's, a card of requests) names them.
  if (block.dataset["plugin"] === undefined && block.querySelector("[data-zenip-part]") === null) return false;
  const drawn = pluginPartNode(block, part);
  if (drawn instanceof SVGGraphicsElement) {
    keepPartStyle(drawn);
    numberOnPart(drawn, thread);
    return true;
  }
  const badge = el("span", { class: "zc-badge" });
  markAttributes(badge, thread);
  if (drawn !== undefined) {
    let badges = drawn.querySelector<HTMLElement>(":scope > .zc-part-badges");
    if (badges === null) {
      badges = el("span", { class: "zc-part-badges" });
      drawn.append(badges);
    }
    badges.append(badge);
    addThreadTo(drawn, thread);
    return true;
  }
  let aside = block.querySelector<HTMLElement>(":scope > .zc-part-aside");
  if (aside === null) {
    aside = el("ul", { class: "zc-part-aside", "aria-label": "Conversations on parts the drawing does not show" });
    block.append(aside);
  }
  let row = Array.from(aside.children).find((item) => item.getAttribute("data-part") === part);
  if (row === undefined) {
    row = el("li", { class: "zc-part-missing", "data-part": part }, el("span", { class: "zc-part-label" }, pluginPartLabel(block, part)));
    aside.append(row);
  }
  row.append(badge);
  addThreadTo(block, thread);
  return true;
}

function markWords(block: HTMLElement, anchor: BlockAnchor, thread: Thread): boolean {
  const quote = anchor.quote ?? "";
  const at = quoteOffset(block.textContent, quote, anchor.prefix ?? undefined, anchor.suffix ?? undefined);
  if (at === undefined) return false;
  const pieces = wrapText(block, at, at + quote.length, () => el("mark", { class: "zc-mark" }));
  pieces.forEach((piece, index) => {
    piece.setAttribute("data-thread", thread.id);
    if (showsUnreadDot(thread)) piece.classList.add("zc-unread");
    if (index === pieces.length - 1) markAttributes(piece, thread);
  });
  return pieces.length > 0;
}

function pictureFrame(block: HTMLElement): HTMLElement | null {
  return block.querySelector<HTMLElement>(".zc-picture-frame");
}

function markRegions(block: HTMLElement, anchor: BlockAnchor, thread: Thread, changed: boolean): boolean {
  const frame = pictureFrame(block);
  if (frame === null) return false;
  for (const region of anchor.regions ?? []) {
    const box = el("span", { class: region.w == null ? "zc-region zc-point" : "zc-region" });
    box.style.left = `${region.x * 100}%`;
    box.style.top = `${region.y * 100}%`;
    if (region.w != null) box.style.width = `${region.w * 100}%`;
    if (region.h != null) box.style.height = `${region.h * 100}%`;
    markAttributes(box, thread);
    if (changed) markChanged(box, thread);
    frame.append(box);
  }
  // Said under the picture too, where it stands whole at every width.
  if (changed) frame.after(el("p", { class: "zc-region-changed", "data-thread": thread.id }, `Conversation ${threadNumber(thread)} · ${changedWords}`));
  return true;
}

// The thread's number drawn beside a node or on an arrow, as a round badge large
// enough to click; the number is the mark that opens the thread, the node itself
// still starts a new conversation.
function numberInDiagram(shape: SVGGraphicsElement, x: number, y: number, thread: Thread): void {
  addThreadTo(shape, thread);
  const badge = document.createElementNS(svgNamespace, "g");
  badge.setAttribute("class", "zc-node-number");
  badge.setAttribute("transform", `translate(${x} ${y})`);
  const circle = document.createElementNS(svgNamespace, "circle");
  circle.setAttribute("r", "11");
  const label = document.createElementNS(svgNamespace, "text");
  label.setAttribute("text-anchor", "middle");
  label.setAttribute("dominant-baseline", "central");
  label.textContent = threadNumber(thread);
  badge.append(circle, label);
  markAttributes(badge, thread);
  (shape instanceof SVGGElement ? shape : (shape.parentNode ?? shape)).appendChild(badge);
}

// The number at the top right corner of a part of an SVG picture, in the coordinates of
// the group it is drawn in (a part may be moved or turned by its own transform).
function numberOnPart(part: SVGGraphicsElement, thread: Thread): void {
  const box = part.getBBox();
  let corner = new DOMPoint(box.x + box.width, box.y);
  const parent = part.parentNode;
  if (!(part instanceof SVGGElement) && parent instanceof SVGGraphicsElement) {
    const own = part.getScreenCTM();
    const drawnIn = parent.getScreenCTM();
    if (own !== null && drawnIn !== null) corner = corner.matrixTransform(own).matrixTransform(drawnIn.inverse());
  }
  numberInDiagram(part, corner.x, corner.y, thread);
}

// A part of a drawn SVG picture, by the name its outline gives it.
function markPicturePart(svg: SVGSVGElement, key: string, thread: Thread): boolean {
  const part = svgParts(svg).get(key);
  if (!(part instanceof SVGGraphicsElement)) return false;
  keepPartStyle(svg);
  numberOnPart(part, thread);
  return true;
}

function markDiagram(block: HTMLElement, anchor: Anchor, thread: Thread): boolean {
  const picture = pictureSvg(block);
  if (picture !== undefined) return anchor.type === "node" && markPicturePart(picture, anchor.key, thread);
  const svg = block.querySelector(".diagram svg");
  if (svg === null) return false;
  const parts = diagramParts(svg);
  if (anchor.type === "node") {
    const node = parts.nodes.find((candidate) => candidate.key === anchor.key);
    if (node === undefined) return false;
    const box = node.shape.getBBox();
    numberInDiagram(node.shape, box.x + box.width, box.y, thread);
    return true;
  }
  if (anchor.type === "edge") {
    const arrow = parts.arrows.find((candidate) => sameArrow(candidate.anchor, anchor));
    if (arrow === undefined) return false;
    const shape = arrow.shape;
    // A quarter along the arrow, where its label (drawn at the middle) leaves room.
    const at =
      shape instanceof SVGGeometryElement
        ? shape.getPointAtLength(shape.getTotalLength() / 4)
        : { x: shape.getBBox().x + shape.getBBox().width / 4, y: shape.getBBox().y };
    numberInDiagram(shape, at.x, at.y - 12, thread);
    return true;
  }
  return false;
}

// The block a reference names in this page, by key.
function blockNamed(article: HTMLElement, key: string): HTMLElement | null {
  for (const block of article.querySelectorAll<HTMLElement>("[data-block]")) if (block.dataset["block"] === key) return block;
  return null;
}

// The diagram block of a page that shows the diagram of that id.
function diagramBlock(article: HTMLElement, diagrams: Map<string, string>, diagram: string): HTMLElement | null {
  const key = diagrams.get(diagram);
  return key === undefined ? null : blockNamed(article, key);
}

// What a thread was about where its place is gone from the page, by thread.
export type GonePlaces = Map<string, string[]>;

interface PageParts {
  diagrams: Map<string, string>;
  texts: BlockTexts;
  checksums: BlockChecksums;
}

// `changed`: the reference's block changed since the reference was made.
function markReference(article: HTMLElement, parts: PageParts, ref: Reference, thread: Thread, gone: GonePlaces, changed: boolean): boolean {
  const diagrams = parts.diagrams;
  const anchor = ref.anchor;
  if (anchor.type === "block") {
    const located = locateBlock(article, ref, parts.texts);
    if ("gone" in located) {
      gone.set(thread.id, [...(gone.get(thread.id) ?? []), located.gone]);
      return false;
    }
    const block = located.block;
    const blockAnchor = anchor;
    if (blockAnchor.quote != null && markWords(block, blockAnchor, thread)) return true;
    if ((blockAnchor.regions ?? []).length > 0 && markRegions(block, blockAnchor, thread, changed)) return true;
    if (blockAnchor.part != null && markLayer(block, blockAnchor.part, thread)) return true;
    if (blockAnchor.part != null && markPluginPart(block, blockAnchor.part, thread)) return true;
    blockBadge(block, thread, changed);
    return true;
  }
  // A diagram shown on its own is its document's one diagram, which references name no diagram.
  if (anchor.type === "node" || anchor.type === "edge") {
    const block = diagramBlock(article, diagrams, ref.diagram ?? "");
    if (block === null) return false;
    if (markDiagram(block, anchor, thread)) return true;
    blockBadge(block, thread);
    return true;
  }
  return false;
}

// Draws the marks of the open threads that point into this page, and answers the places
// of them that are gone. `parts.diagrams` maps a diagram's id to the key of the block
// that shows it, `parts.texts` a block's key to its text, `parts.checksums` to its checksum.
export function drawMarks(article: HTMLElement, page: string, parts: PageParts, threads: Thread[]): GonePlaces {
  const focused = focusedMark(article);
  clearMarks(article);
  const gone: GonePlaces = new Map();
  for (const thread of threads) {
    if (thread.status !== "open") continue;
    for (const ref of thread.refs ?? []) {
      // A diagram shown on its own is its document's one page, which references name no page.
      if ((ref.page ?? "") === page) markReference(article, parts, ref, thread, gone, placeChanged(ref, page, parts.checksums));
    }
  }
  if (focused !== undefined) refocus(article, focused);
  return gone;
}

// A redraw replaces every mark. The mark the keyboard is on stays focused, so an event
// that arrives while the human moves through the marks does not drop them to the page.
interface FocusedMark {
  selector: string;
  at: number;
}

function focusedMark(article: HTMLElement): FocusedMark | undefined {
  const active = focusedElement();
  if (active === null || !article.contains(inPage(active))) return undefined;
  const thread = active.getAttribute("data-thread");
  if (thread === null || !active.hasAttribute("tabindex")) return undefined;
  const kind = ["zc-badge", "zc-mark", "zc-region", "zc-node-number"].find((name) => active.classList.contains(name));
  if (kind === undefined) return undefined;
  const selector = `.${kind}[data-thread="${CSS.escape(thread)}"][tabindex]`;
  return { selector, at: allIn(article, selector).indexOf(active) };
}

function refocus(article: HTMLElement, focused: FocusedMark): void {
  const marks = allIn(article, focused.selector);
  const mark = marks[Math.min(focused.at, marks.length - 1)];
  if (mark instanceof HTMLElement || mark instanceof SVGElement) mark.focus({ preventScroll: true });
}

// The element to scroll to for a thread: its first mark in the page.
export function markOf(article: HTMLElement, thread: string): Element | null {
  for (const node of allIn(article, "[data-thread], [data-threads]")) {
    if (node.getAttribute("data-thread") === thread) return node;
    if ((node.getAttribute("data-threads") ?? "").split(" ").includes(thread)) return node;
  }
  return null;
}

// How long a part of a diagram or picture stays lit once its conversation is opened.
const lightFor = 1600;

// Lights for a moment the parts of diagrams and pictures a thread is about.
export function lightParts(article: HTMLElement, thread: string): void {
  for (const node of allIn(article, "svg [data-threads]")) {
    if (!(node.getAttribute("data-threads") ?? "").split(" ").includes(thread)) continue;
    node.setAttribute("data-lit", "");
    window.setTimeout(() => node.removeAttribute("data-lit"), lightFor);
  }
}
