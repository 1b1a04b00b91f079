// The drawing page: `zenip render` loads it in a headless browser and calls
// `window.zenipRender(source, theme)`, which draws one Mermaid diagram the way the pages
// draw it (the same Mermaid build and theme) at its natural size in the top left corner,
// and answers its size in CSS pixels and its SVG as a file of its own. A diagram that
// does not draw answers Mermaid's error instead.
import { failureOf, mermaidSvg, svgNode } from "./diagrams";
import { installEmptyMenu } from "./menu";

export interface Rendered {
  width: number;
  height: number;
  svg: string;
}

declare global {
  interface Window {
    zenipRender?: (source: string, theme: string) => Promise<Rendered | { error: string }>;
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

async function render(source: string, theme: string): Promise<Rendered | { error: string }> {
  const frame = document.getElementById("frame");
  if (frame === null) return { error: "the drawing page has no frame" };
  applyTheme(theme === "light" ? "light" : "dark");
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
