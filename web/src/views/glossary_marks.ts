// The glossary's terms on every other page of the book: each mention of a term or of
// one of its other spellings is underlined, and hovering, focusing or tapping it shows
// the definition with a link to the term on the glossary page. Code, links, headings
// and controls stay plain; with `appearance.glossary` off the text stays plain.
import type { GlossaryTerm } from "../api";
import type { BookOutline } from "../generated/records";
import { readingSettings } from "../appearance";
import { el } from "../dom";
import { guardedFragment } from "../pictures";
import "./glossary.css";

const plainPlaces = ".page-properties, a, code, pre, kbd, samp, h1, h2, h3, h4, h5, h6, button, input, textarea, select, svg, .diagram, .glossary-mark, [contenteditable]";

const escaped = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

interface Finder {
  pattern: RegExp;
  terms: Map<string, GlossaryTerm>;
}

// One pattern for every name of every term, longest first so "page list" wins over "page".
function finderOf(glossary: GlossaryTerm[]): Finder | undefined {
  const terms = new Map<string, GlossaryTerm>();
  for (const term of glossary) {
    for (const name of [term.term, ...(term.aliases ?? [])]) {
      const key = name.toLocaleLowerCase();
      if (name.trim().length >= 2 && !terms.has(key)) terms.set(key, term);
    }
  }
  if (terms.size === 0) return undefined;
  const names = Array.from(terms.keys()).sort((a, b) => b.length - a.length).map(escaped);
  return { pattern: new RegExp(`(?<![\\p{L}\\p{N}_])(?:${names.join("|")})(?![\\p{L}\\p{N}_])`, "giu"), terms };
}

function textNodesOf(root: HTMLElement): Text[] {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node.nodeValue === null || node.nodeValue.trim() === "" || node.parentElement?.closest(plainPlaces) !== null
        ? NodeFilter.FILTER_REJECT
        : NodeFilter.FILTER_ACCEPT,
  });
  const nodes: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) nodes.push(node as Text);
  return nodes;
}

function markText(node: Text, finder: Finder): void {
  const text = node.nodeValue ?? "";
  finder.pattern.lastIndex = 0;
  const pieces: (string | HTMLElement)[] = [];
  let from = 0;
  for (const match of text.matchAll(finder.pattern)) {
    const term = finder.terms.get(match[0].toLocaleLowerCase());
    if (term === undefined) continue;
    if (match.index > from) pieces.push(text.slice(from, match.index));
    pieces.push(el("span", { class: "glossary-mark", tabindex: "0", "data-term": term.term }, match[0]));
    from = match.index + match[0].length;
  }
  if (pieces.length === 0) return;
  if (from < text.length) pieces.push(text.slice(from));
  node.replaceWith(...pieces);
}

// Marks the mentions in a page's content; a second call for the same content does nothing.
export function markGlossary(content: HTMLElement, book: BookOutline, page: string, href: (page: string) => string): void {
  const glossary = book.glossary;
  if (!readingSettings().glossary || glossary.length === 0 || content.dataset["glossary"] !== undefined) return;
  if (glossary.some((term) => term.page === page)) return;
  const finder = finderOf(glossary);
  if (finder === undefined) return;
  content.dataset["glossary"] = "marked";
  for (const node of textNodesOf(content)) markText(node, finder);
  const byName = new Map(glossary.map((term) => [term.term, term]));
  explainOn(content, (mark) => byName.get(mark.dataset["term"] ?? ""), href);
}

let popover: HTMLElement | undefined;
let hideTimer: number | undefined;

function hide(): void {
  window.clearTimeout(hideTimer);
  popover?.remove();
  popover = undefined;
}

function hideSoon(): void {
  window.clearTimeout(hideTimer);
  hideTimer = window.setTimeout(hide, 200);
}

function show(mark: HTMLElement, term: GlossaryTerm, href: (page: string) => string): void {
  window.clearTimeout(hideTimer);
  if (popover?.dataset["term"] === term.term && popover.isConnected) return;
  hide();
  const definition = el("div", { class: "glossary-definition" });
  if (term.definition_html !== undefined && term.definition_html !== "") definition.append(guardedFragment(term.definition_html));
  else definition.textContent = term.definition;
  const target = `${href(term.page)}${term.anchor === "" ? "" : `#${term.anchor}`}`;
  const id = "glossary-popover";
  const shown = el(
    "div",
    { class: "glossary-popover", id, role: "tooltip", "data-term": term.term },
    el("strong", { class: "glossary-term" }, term.term),
    definition,
    el("a", { class: "glossary-link", href: target, "data-page": term.page }, "In the glossary"),
  );
  shown.addEventListener("mouseenter", () => window.clearTimeout(hideTimer));
  shown.addEventListener("mouseleave", hideSoon);
  document.body.appendChild(shown);
  mark.setAttribute("aria-describedby", id);
  const box = mark.getBoundingClientRect();
  const width = shown.offsetWidth;
  const left = Math.max(8, Math.min(box.left, document.documentElement.clientWidth - width - 8));
  shown.style.left = `${window.scrollX + left}px`;
  shown.style.top = `${window.scrollY + box.bottom + 6}px`;
  popover = shown;
}

function explainOn(content: HTMLElement, termOf: (mark: HTMLElement) => GlossaryTerm | undefined, href: (page: string) => string): void {
  const markOf = (target: EventTarget | null): HTMLElement | null =>
    target instanceof Element ? target.closest<HTMLElement>(".glossary-mark") : null;
  const open = (event: Event): void => {
    const mark = markOf(event.target);
    const term = mark === null ? undefined : termOf(mark);
    if (mark !== null && term !== undefined) show(mark, term, href);
  };
  content.addEventListener("mouseover", open);
  content.addEventListener("focusin", open);
  // A tap on a touch screen opens the definition too; a second one closes it.
  content.addEventListener("click", (event) => {
    const mark = markOf(event.target);
    if (mark === null) return;
    if (popover?.dataset["term"] === mark.dataset["term"]) hide();
    else open(event);
  });
  content.addEventListener("mouseout", (event) => {
    if (markOf(event.target) !== null) hideSoon();
  });
  content.addEventListener("focusout", (event) => {
    if (markOf(event.target) !== null) hideSoon();
  });
  content.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && popover !== undefined) hide();
  });
}

// A page drawn anew takes the definition shown for the old one away.
export function hideGlossaryPopover(): void {
  hide();
}
