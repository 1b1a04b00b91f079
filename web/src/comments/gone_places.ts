// Where a conversation's block went. The server keeps a reference's anchor as it was
// made: a block's key and the words it was made on (its quote, else its excerpt, else the
// text its position remembers). A block deleted from the page leaves the key naming
// nothing, or, as the keys after it shift, naming another block. The words find the
// block that holds them now; when none does, the place is gone and the thread says what
// it was about instead of marking a block it never meant.
import { el } from "../dom";
import { quoteOf, regionsOf, type Reference } from "./threads";

const ellipsis = "\u2026";

function squeezed(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

// The words the anchor was made on, trimmed, a trailing ellipsis dropped; "" when it has none.
export function anchoredWords(ref: Reference): string {
  const anchor = ref.anchor;
  const excerpt = anchor.type === "block" || anchor.type === "source" ? anchor.excerpt : undefined;
  let words = squeezed(quoteOf(anchor) ?? excerpt ?? ref.position?.text ?? "");
  while (words.endsWith(ellipsis)) words = words.slice(0, -ellipsis.length).trimEnd();
  return words;
}

function blockNamed(article: HTMLElement, key: string): HTMLElement | undefined {
  return Array.from(article.querySelectorAll<HTMLElement>("[data-block]")).find((block) => block.dataset["block"] === key);
}

// The page's blocks by key with their text as the server gave it.
export type BlockTexts = Map<string, string>;

// Words are taken from the drawn text (a selection) or from the server's (a position):
// either holding them counts.
function holds(article: HTMLElement, texts: BlockTexts, key: string, words: string): boolean {
  if (squeezed(texts.get(key) ?? "").includes(words)) return true;
  const node = blockNamed(article, key);
  return node !== undefined && squeezed(node.textContent).includes(words);
}

export type Located = { block: HTMLElement } | { gone: string };

// A reference to a block as a whole: no words chosen in it, no part, no region.
function wholeBlock(ref: Reference): boolean {
  const anchor = ref.anchor;
  return anchor.type === "block" && anchor.part == null && quoteOf(anchor) === undefined && regionsOf(anchor).length === 0;
}

// The block a block reference stands on now, or what it was about when it is gone.
// Marks on a picture or a named part have no words to follow: only their key counts.
export function locateBlock(article: HTMLElement, ref: Reference, texts: BlockTexts): Located {
  const anchor = ref.anchor;
  const key = anchor.type === "block" ? anchor.block : "";
  const named = blockNamed(article, key);
  const followsWords = !(anchor.type === "block" && anchor.part != null) && regionsOf(anchor).length === 0;
  const words = followsWords ? anchoredWords(ref) : "";
  if (named !== undefined && (words === "" || holds(article, texts, key, words))) return { block: named };
  if (words !== "") {
    for (const other of texts.keys()) {
      const moved = holds(article, texts, other, words) ? blockNamed(article, other) : undefined;
      if (moved !== undefined) return { block: moved };
    }
  }
  // A thread on a whole block is about the block, not about its words: rewritten, the
  // block is still there while its key is, as the server keeps the anchor on it. Words
  // picked out of a block are the place itself, and go with the words.
  if (named !== undefined && wholeBlock(ref)) return { block: named };
  return { gone: words !== "" ? words : anchoredWords(ref) };
}

// The line a thread shows for each place gone from its page.
export function gonePlacesNode(words: readonly string[]): HTMLElement | null {
  if (words.length === 0) return null;
  return el(
    "div",
    { class: "zc-gone", role: "note" },
    ...words.map((text) =>
      el("p", { class: "zc-gone-place" }, text === "" ? "The block it was about is no longer on the page" : `No longer on the page: “${text}”`),
    ),
  );
}
