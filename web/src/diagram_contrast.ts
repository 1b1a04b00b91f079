// Labels drawn on a fill of the author's (`style A fill:#bbf`, a classDef) keep the
// theme's text colour, which on that fill may not read: the dark theme's light grey on
// a pale fill, the light theme's dark grey on #333. Each label that reads too faintly
// on its shape is given black or white, whichever stands out more from the fill.
type Rgb = [number, number, number];

// The colour of a computed `rgb(...)`/`rgba(...)`; none for a colour mostly clear.
function rgbOf(value: string): Rgb | undefined {
  const match = /^rgba?\(([^)]*)\)$/.exec(value.trim());
  if (match === null) return undefined;
  const parts = (match[1] ?? "").split(/[\s,/]+/).filter((part) => part !== "").map(Number);
  const [r, g, b, alpha] = parts;
  if (r === undefined || g === undefined || b === undefined) return undefined;
  if (alpha !== undefined && alpha < 0.5) return undefined;
  return [r, g, b];
}

function luminance([r, g, b]: Rgb): number {
  const channel = (value: number): number => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrastOf(a: Rgb, b: Rgb): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

// The colour a label's text is drawn in.
function textColour(label: Element): Rgb | undefined {
  const style = getComputedStyle(label);
  return label instanceof SVGElement ? rgbOf(style.fill) : rgbOf(style.color);
}

// The filled shape a node or subgraph is drawn as: its first rect, polygon, circle,
// ellipse or path with a fill of its own.
function fillOf(group: Element): Rgb | undefined {
  for (const shape of group.querySelectorAll(":scope > rect, :scope > polygon, :scope > circle, :scope > ellipse, :scope > path, :scope > g > rect, :scope > g > path, :scope > g > polygon")) {
    const fill = rgbOf(getComputedStyle(shape).fill);
    if (fill !== undefined) return fill;
  }
  return undefined;
}

const black: Rgb = [0, 0, 0];
const white: Rgb = [255, 255, 255];

// Gives every label of `svg` (in the document) that reads below 4.5:1 on its node's
// fill the one of black and white that reads best there.
export function keepLabelsReadable(svg: Element): void {
  for (const group of svg.querySelectorAll("g.node, g.cluster")) {
    const fill = fillOf(group);
    if (fill === undefined) continue;
    const best = contrastOf(fill, black) >= contrastOf(fill, white) ? black : white;
    const labels = group.querySelectorAll(".nodeLabel, .nodeLabel *, .cluster-label span, .label foreignObject div, .label foreignObject span, text, tspan");
    for (const label of labels) {
      const colour = textColour(label);
      if (colour !== undefined && contrastOf(fill, colour) >= 4.5) continue;
      const css = `rgb(${best.join(", ")})`;
      if (label instanceof SVGElement) label.style.setProperty("fill", css, "important");
      else (label as HTMLElement).style.setProperty("color", css, "important");
    }
  }
}
