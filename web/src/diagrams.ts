// Diagrams in pages and diagram documents. Mermaid (the same release the server checks
// diagrams with) is fetched only when a page shows a Mermaid diagram; its SVG is kept
// by source and theme, so a page drawn again after a change on disk shows the diagrams
// it already had at once and keeps its height. An invalid diagram shows Mermaid's own
// error and the line it names; an SVG file is shown as the picture it is, its parts
// elements of the page that nothing of the picture's own runs or loads in (svg_picture.ts).
import { keepLabelsReadable } from "./diagram_contrast";
import { diagramLine, reportedLine } from "./diagram_lines";
import type { ReportedLine } from "./diagram_lines";
import { keepHeight, keptHeight, sourceKey } from "./diagram_sizes";
import { keepLook, keptLook } from "./kept_drawings";
import { afterPaint } from "./paint";
import { el } from "./dom";
import { panZoom } from "./panzoom";
import { svgPicture } from "./svg_picture";

type MermaidApi = typeof import("mermaid").default;

export interface DiagramSource {
  format: string;
  source: string;
  title: string;
  // The line of the page on which the diagram's first line stands, when in a page.
  pageLine?: number;
}

let mermaidPromise: Promise<MermaidApi> | undefined;
let mermaidTheme = "";
let counter = 0;
const drawn = new Map<string, string>();

export function currentTheme(): "dark" | "light" {
  return document.documentElement.dataset["theme"] === "dark" ? "dark" : "light";
}

function importMermaid(): Promise<MermaidApi> {
  mermaidPromise ??= import("mermaid").then((module) => module.default);
  return mermaidPromise;
}

// Mermaid fetched and evaluated as the pages start, where the page the server drew holds
// a Mermaid diagram this browser has not kept a drawing of: its many parts come from the
// cache while the pages wait for their first answers, not after the page is drawn.
export function fetchMermaidEarly(): void {
  const places = document.querySelectorAll('#view .diagram[data-format="mermaid"]');
  if (Array.from(places).some((place) => place.querySelector("svg") === null)) void importMermaid().catch(() => undefined);
}

async function loadMermaid(): Promise<MermaidApi> {
  const mermaid = await importMermaid();
  const theme = currentTheme();
  if (mermaidTheme !== theme) {
    mermaid.initialize({
      startOnLoad: false,
      securityLevel: "strict",
      theme: theme === "dark" ? "dark" : "default",
    });
    mermaidTheme = theme;
  }
  return mermaid;
}

export interface MermaidFailure {
  message: string;
  line?: ReportedLine;
}

// Mermaid's errors name their line in the message ("Error at line 3, column 5: …").
export function failureOf(error: unknown): MermaidFailure {
  const message = error instanceof Error ? error.message : String(error);
  const line = reportedLine(message);
  return line === undefined ? { message } : { message, line };
}

// Mermaid's SVG is read with the HTML parser, in a document of its own where nothing runs.
export function svgNode(text: string): Element | undefined {
  const parsed = new DOMParser().parseFromString(text, "text/html");
  const root = parsed.body.firstElementChild;
  if (root === null || root.nodeName.toLowerCase() !== "svg") return undefined;
  return document.importNode(root, true);
}

function errorBox(diagram: DiagramSource, failure: MermaidFailure): HTMLElement {
  const line = failure.line === undefined ? undefined : diagramLine(diagram.source, failure.line);
  const where =
    line === undefined
      ? undefined
      : diagram.pageLine === undefined
        ? `line ${line}`
        : `line ${line} of the diagram, line ${diagram.pageLine + line} of the page`;
  return el(
    "div",
    { class: "diagram-error", role: "alert", "data-line": line === undefined ? undefined : String(line) },
    el("strong", {}, "This diagram does not draw"),
    where === undefined ? null : el("span", { class: "diagram-error-line" }, ` (${where})`),
    el("pre", {}, failure.message),
    el("details", {}, el("summary", {}, "Source"), el("pre", { class: "diagram-source" }, diagram.source)),
  );
}

// Mermaid's SVG of a diagram in the current theme; Mermaid's error when it does not draw.
export async function mermaidSvg(source: string): Promise<string> {
  const key = `${currentTheme()}\n${source}`;
  const kept = drawn.get(key);
  if (kept !== undefined) return kept;
  const mermaid = await loadMermaid();
  await mermaid.parse(source);
  counter += 1;
  // Mermaid draws without the document: the SVG comes back as text, nothing is left behind.
  // Its id scopes its style and names its arrowheads: one of another source's, kept from
  // an earlier page (kept_drawings.ts), never takes the same.
  const svg = (await mermaid.render(`zenip-mermaid-${sourceKey(source).replace(" ", "-")}-${counter}`, source)).svg;
  drawn.set(key, svg);
  return svg;
}

// Mermaid's SVG fills the column and shrinks without end; it is given its own width
// instead. One that fits the column at three fifths of its size or more is shrunk into
// it whole, as a printed page shrinks a figure: Mermaid's smallest words (14 px) are then
// still 8.4 px high, and its zoom buttons bring it closer. One that does not fit so
// shrinks only to three quarters, where its words are about 11 px high, and scrolls
// sideways in its frame: shrunk further it would still not show whole. Written as one
// width, so that the choice follows the column as the window changes (for a column
// narrower than `fitScale` of it the clamp's middle term is its greatest, and the
// drawing takes `scrollScale` of its width). The server reckons the same room for a
// diagram it has not seen drawn (src/server/http/diagram_room.cpp).
const fitScale = 0.6;
const scrollScale = 0.75;
function keepReadableSize(svg: Element): void {
  const width = svg.getAttribute("viewBox")?.trim().split(/[\s,]+/)[2];
  const natural = Number(width);
  if (!(svg instanceof SVGSVGElement) || !Number.isFinite(natural) || natural <= 0) return;
  svg.style.maxWidth = "none";
  svg.style.flex = "none";
  svg.style.width = readableWidth(natural, "100%");
}

// The CSS width of a drawing `natural` pixels wide in a column `column` wide (a CSS length).
function readableWidth(natural: number, column: string): string {
  const whole = Math.round(natural);
  const least = Math.round(natural * fitScale);
  const scrolled = Math.round(natural * scrollScale);
  return `max(min(${column}, ${whole}px), clamp(0px, (${least}px - ${column}) * 1000, ${scrolled}px))`;
}

// The drawing inside a kept look (kept_drawings.ts), read as Mermaid's SVG is.
function keptDrawing(look: string | undefined): Element | undefined {
  if (look === undefined) return undefined;
  const parsed = new DOMParser().parseFromString(look, "text/html");
  const root = parsed.body.querySelector(":scope > .diagram-frame .diagram-canvas > svg");
  return root === null ? undefined : document.importNode(root, true);
}

async function drawMermaid(diagram: DiagramSource, place: HTMLElement): Promise<void> {
  const theme = currentTheme();
  const kept = drawn.has(`${theme}\n${diagram.source}`);
  // As this browser drew it last, when kept: drawn at once, with no wait for Mermaid.
  let node = kept ? undefined : keptDrawing(keptLook(theme, diagram.source));
  if (node === undefined) {
    // One not drawn before holds the browser a while: the page's text is seen first.
    if (!kept) await afterPaint();
    let svg: string;
    try {
      svg = await mermaidSvg(diagram.source);
    } catch (error) {
      place.replaceChildren(errorBox(diagram, failureOf(error)));
      place.dataset["state"] = "error";
      return;
    }
    node = svgNode(svg);
  }
  if (node === undefined) {
    place.replaceChildren(errorBox(diagram, { message: "Mermaid drew no SVG" }));
    place.dataset["state"] = "error";
    return;
  }
  keepReadableSize(node);
  place.replaceChildren(panZoom(node));
  keepLabelsReadable(node);
  place.dataset["state"] = "drawn";
  // Kept as drawn, before anything marks its parts (a conversation lights a node).
  if (currentTheme() === theme) keepLook(theme, diagram.source, place.innerHTML);
}

function drawSvgFile(diagram: DiagramSource, place: HTMLElement): void {
  const picture = svgPicture(diagram.source, diagram.title);
  if (picture === undefined) {
    place.replaceChildren(errorBox(diagram, { message: "The picture is no well-formed SVG." }));
    place.dataset["state"] = "error";
    return;
  }
  place.replaceChildren(panZoom(picture));
  place.dataset["state"] = "drawn";
}

// A placeholder for one diagram; `draw` fills it. A Mermaid diagram whose SVG is kept
// is drawn at once. It holds the room the diagram took when last drawn at this width.
export function diagramPlace(diagram: DiagramSource): HTMLElement {
  const place = el("div", { class: "diagram", "data-format": diagram.format, "data-state": "pending" });
  const height = keptHeight(diagram.source);
  place.style.minHeight = height === undefined ? "4rem" : `${height}px`;
  return place;
}

export async function draw(diagram: DiagramSource, place: HTMLElement): Promise<void> {
  if (diagram.format === "mermaid") {
    await drawMermaid(diagram, place);
  } else if (diagram.format === "svg") {
    drawSvgFile(diagram, place);
  } else {
    place.replaceChildren(
      el("p", { class: "diagram-note" }, `${diagram.title}: ${diagram.format} diagrams are not drawn in the browser yet.`),
      el("pre", { class: "diagram-source" }, diagram.source),
    );
    place.dataset["state"] = "source";
  }
  place.style.minHeight = "";
  // Its height once laid out, for the next drawing of it.
  requestAnimationFrame(() => {
    if (place.isConnected) keepHeight(diagram.source, place.getBoundingClientRect().height);
  });
}

export function forgetDrawings(): void {
  drawn.clear();
}
