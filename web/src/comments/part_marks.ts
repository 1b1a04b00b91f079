// How the parts of drawn diagrams and pictures look as places of conversations: a part
// that takes a click, the focus on it, a part with conversations, the number of each,
// and a part lit as its conversation opens. One sheet for the page and for the inside
// of every SVG picture, which stands in a shadow root of its own (svg_picture.ts) where
// the page's style sheets do not reach.
const partStyle = new CSSStyleSheet();
partStyle.replaceSync(`
.zc-choosable { cursor: pointer; }
.zc-choosable:focus-visible { outline: 2px solid var(--zc-accent); }
.zc-marked:is(rect, circle, ellipse, polygon, polyline, path, line),
g.zc-marked > :is(rect, circle, ellipse, polygon, polyline, path, line) {
  stroke: var(--zc-accent) !important;
  stroke-width: 3px !important;
}
text.zc-marked, g.zc-marked > text { fill: var(--zc-accent) !important; }
svg .zc-marked[data-lit] { filter: drop-shadow(0 0 6px var(--zc-accent)); }
/* A thread's number on a part: a round badge of 22 px, easy to click. */
.zc-node-number { cursor: pointer; }
.zc-node-number circle { fill: var(--bg, #fff); stroke: var(--zc-accent); stroke-width: 2px; }
.zc-node-number text { fill: var(--zc-accent); font-family: sans-serif; font-size: 12px; font-weight: 700; }
`);
document.adoptedStyleSheets = [...document.adoptedStyleSheets, partStyle];

// The picture that `inside` stands in takes the sheet too, once.
export function keepPartStyle(inside: Element): void {
  const root = inside.getRootNode();
  if (!(root instanceof ShadowRoot) || root.adoptedStyleSheets.includes(partStyle)) return;
  root.adoptedStyleSheets = [...root.adoptedStyleSheets, partStyle];
}
