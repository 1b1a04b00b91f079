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

// A picture sized only by its width and height is drawn as an image draws it: smaller
// when the column is narrower, its drawing scaled along.
function scalesDown(svg: SVGSVGElement): void {
  if (svg.hasAttribute("viewBox")) return;
  const width = pixels(svg.getAttribute("width"));
  const height = pixels(svg.getAttribute("height"));
  if (width !== undefined && height !== undefined) svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
}

// The picture of an SVG text, to stand in the page; nothing when the text is no
// well-formed SVG picture.
export function svgPicture(source: string, title: string): HTMLElement | undefined {
  const svg = inertSvg(source);
  if (svg === undefined) return undefined;
  scalesDown(svg);
  const host = el("div", { class: "diagram-picture", role: "group", "aria-label": title });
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

// The insides of every picture drawn in a part of the page.
export function pictureRoots(within: ParentNode): ShadowRoot[] {
  return Array.from(within.querySelectorAll(".diagram-picture"), (host) => host.shadowRoot).filter(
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
