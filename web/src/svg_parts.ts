// The parts of a drawn SVG picture a conversation can be about, each found by the name
// the server's outline of the picture gives it: the value of "data-zenip-part", else the
// "id", else, for a text element in no marked or identified group, "text:" and its
// words. The first element of a name holds it, the root is never a part, and nothing
// that stands among definitions (gradients, markers, masks, its title) is one.

// Elements whose content is never drawn as a part.
const notDrawn = new Set([
  "defs", "mask", "desc", "style", "title", "script", "marker", "filter", "symbol", "pattern",
  "clipPath", "metadata", "linearGradient", "radialGradient",
]);

// The marks the pages draw into a picture (a conversation's number) are none of its parts.
const ownMarks = "zc-node-number";

// Its texts joined by one space, white space run together, at most 60 characters.
export function elementText(element: Element): string {
  const texts: string[] = [];
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_CDATA_SECTION);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) texts.push(node.nodeValue ?? "");
  const words = texts.join(" ").split(/\s+/).filter((word) => word !== "").join(" ");
  return Array.from(words).slice(0, 60).join("");
}

function keyOf(element: Element, inMarkedGroup: boolean): string | undefined {
  const named = element.getAttribute("data-zenip-part") ?? element.getAttribute("id");
  if (named !== null) return named;
  if (element.localName !== "text" || inMarkedGroup) return undefined;
  const text = elementText(element);
  return text === "" ? undefined : `text:${text}`;
}

// The picture's parts by name, in the order they stand in it.
export function svgParts(root: Element): Map<string, Element> {
  const parts = new Map<string, Element>();
  const walk = (parent: Element, inMarkedGroup: boolean): void => {
    for (const element of parent.children) {
      if (notDrawn.has(element.localName) || element.classList.contains(ownMarks)) continue;
      const key = keyOf(element, inMarkedGroup);
      if (key !== undefined && !parts.has(key)) parts.set(key, element);
      walk(element, inMarkedGroup || element.hasAttribute("data-zenip-part") || element.hasAttribute("id"));
    }
  };
  walk(root, false);
  return parts;
}
