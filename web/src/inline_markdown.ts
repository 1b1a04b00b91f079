// A line of inline Markdown (a conversation's title) drawn as text nodes: `code`,
// **strong** and *emphasis* (or _emphasis_); everything else stays text, never HTML.
import { el } from "./dom";

const token = /`([^`]+)`|\*\*(.+?)\*\*|__(.+?)__|\*([^*\s](?:[^*]*[^*\s])?)\*|\b_([^_\s](?:[^_]*[^_\s])?)_\b/g;

export function inlineMarkdown(text: string): Node[] {
  const nodes: Node[] = [];
  let at = 0;
  for (const found of text.matchAll(token)) {
    const start = found.index;
    if (start > at) nodes.push(document.createTextNode(text.slice(at, start)));
    const [, code, strong, strongToo, em, emToo] = found;
    if (code !== undefined) nodes.push(el("code", {}, code));
    else if (strong !== undefined || strongToo !== undefined) nodes.push(el("strong", {}, ...inlineMarkdown(strong ?? strongToo ?? "")));
    else nodes.push(el("em", {}, ...inlineMarkdown(em ?? emToo ?? "")));
    at = start + found[0].length;
  }
  if (at < text.length) nodes.push(document.createTextNode(text.slice(at)));
  return nodes;
}
