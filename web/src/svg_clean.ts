// An SVG picture made inert before it joins the page: nothing of it may run or fetch.
// It is parsed as XML in a document of its own, which has no window (nothing in it runs
// or loads), and taken out of it there: its scripts and whatever frames, embeds or links
// in other documents; every event handler; every address except a place inside the
// picture itself ("#id") and a picture written into it (`data:image/...` on an image);
// animations that would set an address or a handler; and every style that fetches
// (`url(...)` of anything but a place in the picture, `image-set(...)`, `@import`). Styles
// are read by the browser's own CSS parser and judged in the form it writes them back,
// so an escaped `url(` is caught as well as a plain one.

const svgNamespace = "http://www.w3.org/2000/svg";

// Elements that run, frame, play or fetch something, taken out with all they hold.
const dropped = new Set([
  "script", "iframe", "frame", "frameset", "object", "embed", "applet", "link", "meta", "base",
  "audio", "video", "source", "track", "portal", "handler", "listener",
]);

// Attributes whose value is an address the browser fetches or goes to.
const addresses = new Set([
  "href", "src", "srcset", "data", "action", "formaction", "poster", "background", "ping",
  "lowsrc", "dynsrc", "codebase", "archive", "longdesc", "cite", "manifest", "icon",
]);

// Presentation attributes that take a `url(...)`, as their CSS properties do.
const paintReferences = new Set(["fill", "stroke", "filter", "mask", "clip-path", "marker-start", "marker-mid", "marker-end", "marker", "cursor"]);

// Animations, which can set any attribute over time.
const animations = new Set(["animate", "set", "animatemotion", "animatetransform", "animatecolor", "discard"]);

// A scratch element in a document without a window, whose style parses CSS declarations.
let scratchDocument: Document | undefined;
function scratch(): Element {
  scratchDocument ??= document.implementation.createHTMLDocument("");
  return scratchDocument.createElementNS(svgNamespace, "g");
}

// Whether an address stays inside the picture: a place in it, or a picture written into
// it where pictures are drawn.
function staysInside(address: string, element: Element): boolean {
  const value = address.trim();
  if (value.startsWith("#")) return element.localName.toLowerCase() !== "a";
  const drawsPicture = ["image", "feimage", "img"].includes(element.localName.toLowerCase());
  return drawsPicture && /^data:image\//i.test(value);
}

// Whether a CSS value, as the browser writes it back, fetches anything.
function fetchesIn(css: string): boolean {
  if (/image-set\(|@import/i.test(css)) return true;
  for (const match of css.matchAll(/url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^)]*))\s*\)/gi)) {
    const address = (match[1] ?? match[2] ?? match[3] ?? "").trim();
    if (!address.startsWith("#") && !/^data:/i.test(address)) return true;
  }
  return false;
}

// Declarations that fetch nothing, as the browser writes them.
function quietDeclarations(style: CSSStyleDeclaration): void {
  for (const name of Array.from(style)) {
    if (fetchesIn(style.getPropertyValue(name))) style.removeProperty(name);
  }
}

function quietRules(rules: CSSRuleList, remove: (at: number) => void): void {
  for (let at = rules.length - 1; at >= 0; at -= 1) {
    const rule = rules[at];
    if (rule === undefined) continue;
    if (rule instanceof CSSImportRule) {
      remove(at);
      continue;
    }
    if ("style" in rule && rule.style instanceof CSSStyleDeclaration) quietDeclarations(rule.style);
    if (rule instanceof CSSKeyframesRule) {
      const frames = rule.cssRules;
      quietRules(frames, (inner) => rule.deleteRule((frames[inner] as CSSKeyframeRule).keyText));
    } else if ("cssRules" in rule && rule.cssRules instanceof CSSRuleList) {
      const group = rule as CSSGroupingRule;
      quietRules(group.cssRules, (inner) => group.deleteRule(inner));
    }
    // What is left that still fetches (a rule of a kind not read above) goes whole.
    if (fetchesIn(rule.cssText)) remove(at);
  }
}

// A style sheet's text with nothing in it that fetches.
function quietSheet(text: string): string {
  const sheet = new CSSStyleSheet();
  // `replaceSync` drops every @import by itself.
  sheet.replaceSync(text);
  quietRules(sheet.cssRules, (at) => sheet.deleteRule(at));
  return Array.from(sheet.cssRules, (rule) => rule.cssText).join("\n");
}

// A style attribute's text with nothing in it that fetches.
function quietStyle(text: string): string {
  const element = scratch() as SVGElement;
  element.setAttribute("style", text);
  quietDeclarations(element.style);
  return element.style.cssText;
}

// A presentation attribute's value as the browser reads it; "" when it reads none.
function readValue(name: string, value: string): string {
  const element = scratch() as SVGElement;
  element.style.setProperty(name, value);
  return element.style.getPropertyValue(name);
}

function cleanAttributes(element: Element): void {
  const name = element.localName.toLowerCase();
  for (const attribute of Array.from(element.attributes)) {
    const local = attribute.localName.toLowerCase();
    const value = attribute.value;
    const remove = (): void => void element.removeAttributeNode(attribute);
    if (local.startsWith("on")) remove();
    else if (addresses.has(local)) {
      if (local === "srcset" || !staysInside(value, element)) remove();
    } else if (local === "style") {
      const quiet = quietStyle(value);
      if (quiet === "") remove();
      else element.setAttribute(attribute.name, quiet);
    } else if (paintReferences.has(local) && /url|image-set|\\/i.test(value)) {
      const read = readValue(local, value);
      if (read === "" || fetchesIn(read)) remove();
    }
  }
  if (name === "style") element.textContent = quietSheet(element.textContent);
}

// An animation that would set an address, a handler or a style, or move to an address.
function setsWhatFetches(element: Element): boolean {
  const target = (element.getAttribute("attributeName") ?? "").toLowerCase().replace(/^[^:]*:/, "");
  if (target.startsWith("on") || target === "style" || addresses.has(target)) return true;
  return ["from", "to", "by", "values"].some((name) => /url|image-set|\\|:/i.test(element.getAttribute(name) ?? ""));
}

// The picture's root element, made inert, in a document of its own; nothing when the
// text is no well-formed SVG picture.
export function inertSvg(source: string): SVGSVGElement | undefined {
  const parsed = new DOMParser().parseFromString(source, "image/svg+xml");
  if (parsed.getElementsByTagName("parsererror").length > 0) return undefined;
  const root = parsed.documentElement;
  if (!(root instanceof SVGSVGElement) || root.namespaceURI !== svgNamespace) return undefined;
  for (const element of [root, ...Array.from(root.getElementsByTagName("*"))]) {
    if (!element.isConnected && element !== root) continue;
    const name = element.localName.toLowerCase();
    if (element !== root && (dropped.has(name) || (animations.has(name) && setsWhatFetches(element)))) {
      element.remove();
      continue;
    }
    cleanAttributes(element);
  }
  return root;
}
