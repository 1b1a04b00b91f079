// Ligatures in prose (flag `ligatures`): the arrows and comparisons people type as two
// or three characters are drawn as the one sign they stand for. The characters stay in
// the text, so what is selected, copied or found is what was typed; each sequence is
// wrapped in a span that hides its characters' ink and draws the sign over their room.
// Code keeps its own face, whose ligatures the style sheet switches, and editable text
// keeps its characters. The style sheet follows the flag, so no redraw is needed when
// it changes.
import "./ligatures.css";

// Longest first, so "<->" is one arrow rather than "<" and "->".
const signs: [string, string][] = [
  ["<->", "↔"],
  ["->", "→"],
  ["<-", "←"],
  ["=>", "⇒"],
  ["!=", "≠"],
  ["<=", "≤"],
  [">=", "≥"],
];
const signOf = new Map(signs);
const pattern = new RegExp(signs.map(([typed]) => typed.replace(/[<>=!-]/g, "\\$&")).join("|"), "g");

const plainPlaces = "code, pre, kbd, samp, textarea, input, select, svg, .diagram, [contenteditable], .ligature, script, style";

// The text nodes of the prose under `root` that may hold a sequence. A plain place is
// passed over whole, its subtree unvisited: a page's coloured code is thousands of text
// nodes, each of which a filter called back for once.
function textNodesOf(root: HTMLElement): Text[] {
  const nodes: Text[] = [];
  if (root.closest(plainPlaces) !== null) return nodes;
  let node: Node | null = root.firstChild;
  while (node !== null) {
    if (node.nodeType === Node.TEXT_NODE) {
      if (/[-=<>!]/.test(node.nodeValue ?? "")) nodes.push(node as Text);
    } else if (node.nodeType === Node.ELEMENT_NODE && node.firstChild !== null && !(node as Element).matches(plainPlaces)) {
      node = node.firstChild;
      continue;
    }
    while (node !== null && node !== root && node.nextSibling === null) node = node.parentNode;
    if (node === null || node === root) break;
    node = node.nextSibling;
  }
  return nodes;
}

function drawIn(node: Text): void {
  const text = node.nodeValue ?? "";
  const pieces: (string | HTMLElement)[] = [];
  let from = 0;
  for (const match of text.matchAll(pattern)) {
    if (match.index > from) pieces.push(text.slice(from, match.index));
    const span = document.createElement("span");
    span.className = "ligature";
    span.dataset["sign"] = signOf.get(match[0]) ?? match[0];
    span.textContent = match[0];
    pieces.push(span);
    from = match.index + match[0].length;
  }
  if (pieces.length === 0) return;
  if (from < text.length) pieces.push(text.slice(from));
  node.replaceWith(...pieces);
}

// Wraps the sequences in the prose under `root`; a second call finds nothing new.
export function drawLigatures(root: HTMLElement): void {
  for (const node of textNodesOf(root)) drawIn(node);
}
