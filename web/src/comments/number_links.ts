// The numbers `[n]` a message's text writes: a number of a reference goes to that
// reference's place, as its chip does, and a number of a code mark lights the mark (and
// every `[n]` naming it) while pointed at, and brings it into view when pressed. The
// numbers run through the whole conversation, so a reply may name a place or a mark of
// an earlier message.
import { el } from "../dom";
import { lightMarksOfNumber } from "../views/code_marks";
import type { Reference } from "./threads";
import "./references.css";

export interface ConversationNumbers {
  // The references of all the conversation's messages, by number.
  references: ReadonlyMap<number, readonly Reference[]>;
  // The numbers of the code marks of all its messages.
  marks: ReadonlySet<number>;
  show(refs: readonly Reference[]): void;
}

const skipped = "pre, code, a, button, .code-ref, .zc-ref-link";

function textNodes(root: HTMLElement): Text[] {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => (node.parentElement?.closest(skipped) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (/\[\d+\]/.test(node.nodeValue ?? "")) nodes.push(node as Text);
  }
  return nodes;
}

function numberNode(n: number, written: string, numbers: ConversationNumbers): HTMLElement | null {
  const refs = numbers.references.get(n);
  if (refs !== undefined && refs.length > 0) {
    const link = el("button", { type: "button", class: "zc-ref-link", "data-n": String(n) }, written);
    link.addEventListener("click", () => numbers.show(refs));
    return link;
  }
  if (numbers.marks.has(n)) return el("span", { class: "code-ref", "data-mark": String(n), tabindex: "0" }, written);
  return null;
}

export function linkNumbers(root: HTMLElement, numbers: ConversationNumbers): void {
  for (const node of textNodes(root)) {
    const text = node.nodeValue ?? "";
    const pieces: (string | HTMLElement)[] = [];
    let from = 0;
    for (const match of text.matchAll(/\[(\d+)\]/g)) {
      const made = numberNode(Number(match[1]), match[0], numbers);
      if (made === null) continue;
      pieces.push(text.slice(from, match.index), made);
      from = match.index + match[0].length;
    }
    if (pieces.length === 0) continue;
    pieces.push(text.slice(from));
    node.replaceWith(...pieces);
  }
}

// Lights the marks of a number over all the messages under `messages`.
export function lightMarks(messages: HTMLElement): void {
  lightMarksOfNumber(messages, ".code-ref");
  messages.addEventListener("click", (event) => {
    const target = event.target instanceof Element ? event.target.closest<HTMLElement>(".code-ref") : null;
    const n = target?.dataset["mark"];
    if (n === undefined) return;
    messages.querySelector(`.code-mark[data-mark="${CSS.escape(n)}"]`)?.closest("pre")?.scrollIntoView({ block: "nearest" });
  });
}
