// A message's reference to lines of a file that asks to be shown as an excerpt: the
// lines themselves, numbered and coloured as a review's diff draws them, under a head
// that names the file and its lines and opens them in the peek beside the conversation.
import { el } from "../dom";
import { grammarName, highlightCode } from "../highlight";
import { peekPanel } from "../peek/panel";
import type { Reference } from "./threads";
import "../reviews/reviews.css";

// The lines an excerpt shows: the text the server kept with the anchor when the
// message was written.
export function isExcerpt(ref: Reference): boolean {
  return ref.excerpt === true && ref.file !== undefined && ref.anchor.type === "source" && typeof ref.anchor.excerpt === "string";
}

function languageOf(path: string): string | undefined {
  const name = path.slice(path.lastIndexOf("/") + 1);
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? undefined : grammarName(name.slice(dot + 1));
}

// One line as the diff draws it: its number in the column of its side, the side's
// mark, the code. Lines of the old side are the lines a change removed.
function lineRow(text: string, line: number, old: boolean, language: string | undefined): HTMLElement {
  const code = el("code", { class: "review-text" }, text);
  if (language !== undefined) {
    code.classList.add(`language-${language}`);
    void highlightCode(code);
  }
  return el(
    "div",
    { class: `review-row ${old ? "review-row-del" : "review-row-ctx"}`, "data-side": old ? "old" : "new", "data-line": String(line) },
    el("span", { class: "review-old" }, old ? String(line) : ""),
    el("span", { class: "review-new review-line-number" }, old ? "" : String(line)),
    el("span", { class: "review-mark" }, old ? "-" : " "),
    code,
  );
}

export function excerptLines(ref: Reference): HTMLElement {
  const file = ref.file as NonNullable<Reference["file"]>;
  const anchor = ref.anchor;
  const first = anchor.start_line ?? 1;
  const last = anchor.end_line ?? first;
  const old = anchor.side === "old";
  const name = file.path.slice(file.path.lastIndexOf("/") + 1);
  const lines = first === last ? `${first}` : `${first}-${last}`;
  const head = el(
    "button",
    { type: "button", class: "ui-button ui-quiet zc-excerpt-head", "data-path": file.path },
    el("span", { class: "zc-ref-n" }, `[${ref.n}]`),
    " ",
    `${name}:${lines}`,
    anchor.side === undefined ? null : el("span", { class: "zc-excerpt-side" }, old ? " before the change" : " after the change"),
  );
  head.addEventListener("click", () => void peekPanel().openFile(file.root, file.path, first));
  const language = languageOf(file.path);
  const rows = (anchor.excerpt ?? "").split("\n").map((text, at) => lineRow(text, first + at, old, language));
  return el(
    "figure",
    { class: "zc-excerpt", "data-n": String(ref.n), "data-path": file.path },
    head,
    el("div", { class: "review-hunk zc-excerpt-lines" }, ...rows),
  );
}
