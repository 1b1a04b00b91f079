// The text of a changelog entry as the update page shows it: inline code in backticks,
// bold in double asterisks, links written as [label](address) and its line breaks.
// Everything else stays text; only web and mail addresses become links.
import { el } from "./dom";

const mark = /`([^`\n]+)`|\*\*([^*\n]+)\*\*|\[([^\]\n]+)\]\(([^)\s]+)\)/g;

function safeAddress(address: string): boolean {
  return /^(https?:|mailto:)/i.test(address);
}

function lineNodes(line: string): Node[] {
  const nodes: Node[] = [];
  let at = 0;
  for (const found of line.matchAll(mark)) {
    const start = found.index;
    if (start > at) nodes.push(document.createTextNode(line.slice(at, start)));
    const [whole, code, bold, label, address] = found;
    if (code !== undefined) nodes.push(el("code", {}, code));
    else if (bold !== undefined) nodes.push(el("strong", {}, bold));
    else if (label !== undefined && address !== undefined && safeAddress(address)) {
      nodes.push(el("a", { href: address, target: "_blank", rel: "noopener noreferrer" }, label));
    } else nodes.push(document.createTextNode(whole));
    at = start + whole.length;
  }
  if (at < line.length) nodes.push(document.createTextNode(line.slice(at)));
  return nodes;
}

export function changelogText(text: string): Node[] {
  return text.split("\n").flatMap((line, index) => (index === 0 ? lineNodes(line) : [el("br"), ...lineNodes(line)]));
}
