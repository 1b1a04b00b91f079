// The drawing page: `zenip render` loads it in a headless browser and calls
// `window.zenipRender(source, theme, engine)`, which draws one diagram the way the pages
// draw it at its natural size in the top left corner, and answers its size in CSS pixels
// and its SVG as a file of its own. A Mermaid diagram is drawn with the pages' Mermaid
// build and theme (one that does not draw answers Mermaid's error instead); an SVG
// picture is shown as the pages show it, as an image in which nothing runs, and its SVG
// is the picture itself.
import { failureOf, mermaidSvg, svgNode } from "./diagrams";
import { installEmptyMenu } from "./menu";

export interface Rendered {
  width: number;
  height: number;
  svg: string;
  // false: an SVG picture that states no size of its own, drawn at the browser's default
  sized?: boolean;
}

declare global {
  interface Window {
    zenipRender?: (source: string, theme: string, engine?: string) => Promise<Rendered | { error: string }>;
  }
}

const backgrounds = { light: "#ffffff", dark: "#0f1115" } as const;

function applyTheme(theme: "light" | "dark"): void {
  const root = document.documentElement;
  root.dataset["theme"] = theme;
  root.style.colorScheme = theme;
  root.style.background = backgrounds[theme];
  document.body.style.background = backgrounds[theme];
}

// The size Mermaid drew at (its viewBox, else the box the browser laid out), rounded up
// to whole CSS pixels, so a picture at scale 2 has exactly twice the pixels of one at 1.
function naturalSize(svg: Element): { width: number; height: number } {
  const box = svg.getAttribute("viewBox")?.trim().split(/[\s,]+/).map(Number);
  if (box?.length === 4 && box.every(Number.isFinite) && (box[2] ?? 0) > 0 && (box[3] ?? 0) > 0) {
    return { width: Math.ceil(box[2] ?? 0), height: Math.ceil(box[3] ?? 0) };
  }
  const rect = svg.getBoundingClientRect();
  return { width: Math.ceil(rect.width), height: Math.ceil(rect.height) };
}

// A length the picture states in CSS pixels ("120", "120px"); nothing for a relative one.
function statedLength(value: string | null): number | undefined {
  const match = /^\s*([0-9]*\.?[0-9]+)\s*(px)?\s*$/.exec(value ?? "");
  const length = match?.[1] === undefined ? NaN : Number(match[1]);
  return Number.isFinite(length) && length > 0 ? Math.ceil(length) : undefined;
}

// The size an SVG picture states: its width and height, else its viewBox's.
function statedSize(svg: Element): { width: number; height: number } | undefined {
  const width = statedLength(svg.getAttribute("width"));
  const height = statedLength(svg.getAttribute("height"));
  if (width !== undefined && height !== undefined) return { width, height };
  const box = svg.getAttribute("viewBox")?.trim().split(/[\s,]+/).map(Number);
  if (box?.length === 4 && box.every(Number.isFinite) && (box[2] ?? 0) > 0 && (box[3] ?? 0) > 0) {
    return { width: Math.ceil(box[2] ?? 0), height: Math.ceil(box[3] ?? 0) };
  }
  return undefined;
}

async function renderPicture(frame: HTMLElement, source: string, theme: "light" | "dark"): Promise<Rendered | { error: string }> {
  const parsed = new DOMParser().parseFromString(source, "image/svg+xml");
  const failure = parsed.getElementsByTagName("parsererror")[0];
  if (failure !== undefined) return { error: `the picture is no well-formed SVG: ${failure.textContent}`.trim() };
  const root = parsed.documentElement;
  if (root.localName !== "svg") return { error: "the picture is no SVG" };
  const stated = statedSize(root);
  const url = URL.createObjectURL(new Blob([source], { type: "image/svg+xml" }));
  const image = document.createElement("img");
  try {
    await new Promise<void>((resolve, reject) => {
      image.addEventListener("load", () => resolve(), { once: true });
      image.addEventListener("error", () => reject(new Error("the browser could not load the picture")), { once: true });
      image.src = url;
      frame.replaceChildren(image);
    });
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  } finally {
    URL.revokeObjectURL(url);
  }
  const rect = image.getBoundingClientRect();
  const width = stated?.width ?? Math.ceil(rect.width);
  const height = stated?.height ?? Math.ceil(rect.height);
  image.style.width = `${width}px`;
  image.style.height = `${height}px`;
  image.style.display = "block";
  image.style.backgroundColor = backgrounds[theme];
  return { width, height, svg: source, sized: stated !== undefined };
}

async function render(source: string, theme: string, engine = "mermaid"): Promise<Rendered | { error: string }> {
  const frame = document.getElementById("frame");
  if (frame === null) return { error: "the drawing page has no frame" };
  applyTheme(theme === "light" ? "light" : "dark");
  if (engine === "svg") return renderPicture(frame, source, theme === "light" ? "light" : "dark");
  let text: string;
  try {
    text = await mermaidSvg(source);
  } catch (error) {
    const failure = failureOf(error);
    return { error: failure.message };
  }
  const svg = svgNode(text);
  if (svg === undefined) return { error: "Mermaid drew no SVG" };
  const { width, height } = naturalSize(svg);
  svg.setAttribute("width", String(width));
  svg.setAttribute("height", String(height));
  (svg as SVGElement).style.maxWidth = "none";
  (svg as SVGElement).style.backgroundColor = backgrounds[theme === "light" ? "light" : "dark"];
  frame.replaceChildren(svg);
  return { width, height, svg: new XMLSerializer().serializeToString(svg) };
}

installEmptyMenu();
document.documentElement.style.margin = "0";
document.body.style.margin = "0";
window.zenipRender = render;
const frame = document.getElementById("frame");
if (frame !== null) {
  frame.style.display = "inline-block";
  frame.style.lineHeight = "0";
  frame.dataset["ready"] = "true";
}
