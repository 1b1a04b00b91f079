// An SVG picture shown in the pages as elements of its own, so that its parts can take a
// click, the keyboard and the marks of their conversations as a Mermaid diagram's nodes
// do. The copy shown is the picture made inert (svg_clean.ts), in a shadow root: there
// the picture's ids and style sheets mean what they mean in the picture alone, and
// neither does the page's style reach into it nor its own out into the page.
import { el } from "./dom";
import { inertSvg } from "./svg_clean";

const pictureStyle = new CSSStyleSheet();
pictureStyle.replaceSync(`
:host { all: initial; display: block; max-width: 100%; line-height: 0; }
:host > svg { display: block; max-width: 100%; height: auto; }
`);

// A length given in CSS pixels ("120", "120px"); nothing for a relative one.
function pixels(value: string | null): number | undefined {
  const match = /^\s*([0-9]*\.?[0-9]+)\s*(px)?\s*$/.exec(value ?? "");
  const length = match?.[1] === undefined ? NaN : Number(match[1]);
  return Number.isFinite(length) && length > 0 ? length : undefined;
}

// The picture gets the size an image of it would have, and is drawn as an image draws
// it: smaller when the column is narrower, its drawing scaled along. Its width and height
// stand; a side it leaves out follows from its viewBox, and a picture that states no size
// at all is as wide as an image without one, 300 px.
function sizedAsAnImage(svg: SVGSVGElement): void {
  let width = pixels(svg.getAttribute("width"));
  let height = pixels(svg.getAttribute("height"));
  const box = (svg.getAttribute("viewBox") ?? "").trim().split(/[\s,]+/).map(Number);
  const [boxWidth, boxHeight] = [box[2] ?? NaN, box[3] ?? NaN];
  if (box.length === 4 && boxWidth > 0 && boxHeight > 0) {
    const ratio = boxHeight / boxWidth;
    width ??= height === undefined ? 300 : height / ratio;
    height ??= width * ratio;
  } else if (width !== undefined && height !== undefined) {
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  }
  svg.setAttribute("width", String(width ?? 300));
  svg.setAttribute("height", String(height ?? 150));
}

// The picture of an SVG text, to stand in the page; nothing when the text is no
// well-formed SVG picture. A plugin's picture stands in a host of its own class, so
// that what finds the page's diagrams does not take it for one.
export function svgPicture(source: string, title: string, kind = "diagram-picture"): HTMLElement | undefined {
  const svg = inertSvg(source);
  if (svg === undefined) return undefined;
  sizedAsAnImage(svg);
  const host = el("div", { class: kind, role: "group", "aria-label": title });
  const root = host.attachShadow({ mode: "open" });
  root.adoptedStyleSheets = [pictureStyle];
  root.append(document.importNode(svg, true));
  return host;
}

// The drawn picture's root element in a part of the page: its first picture.
export function pictureSvg(within: ParentNode): SVGSVGElement | undefined {
  const root = within.querySelector(".diagram-picture")?.shadowRoot;
  return Array.from(root?.children ?? []).find((child): child is SVGSVGElement => child instanceof SVGSVGElement);
}

// The insides of every picture drawn in a part of the page, a plugin's drawings' too.
export function pictureRoots(within: ParentNode): ShadowRoot[] {
  return Array.from(within.querySelectorAll(".diagram-picture, .plugin-picture"), (host) => host.shadowRoot).filter(
    (root): root is ShadowRoot => root !== null,
  );
}

// Where an event really happened: inside a picture, the element under it, which the
// page's own listeners see only as the picture.
export function eventTarget(event: Event): Element | null {
  const first = event.composedPath()[0];
  return first instanceof Element ? first : null;
}

// The element that holds the focus, inside a picture too.
export function focusedElement(): Element | null {
  let active = document.activeElement;
  while (active?.shadowRoot?.activeElement != null) active = active.shadowRoot.activeElement;
  return active;
}

// The picture's host in the page for an element inside it, or the element itself.
export function inPage(element: Element): Element {
  const root = element.getRootNode();
  return root instanceof ShadowRoot ? root.host : element;
}
