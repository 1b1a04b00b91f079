// A message's reference to lines of a file that asks to be shown as an excerpt: the
// lines themselves, numbered and coloured as a review's diff draws them, under a head
// that names the file and its lines and opens them in the peek beside the conversation.
// Lines on a side of a change or at a commit come with the text the server kept; lines
// of the file as it stands are read from it.
import { call } from "../api";
import { el } from "../dom";
import { grammarName, highlightCode } from "../highlight";
import { peekPanel } from "../peek/panel";
import type { Anchor, FileRef, Reference } from "./threads";
import "../reviews/reviews.css";

// A reference to a file's lines the message shows as the lines themselves.
type Excerpt = Reference & { file: FileRef; anchor: Extract<Anchor, { type: "source" }> };

export function isExcerpt(ref: Reference): ref is Excerpt {
  return ref.excerpt === true && ref.file != null && ref.anchor.type === "source";
}

// The lines first to last of the file as it stands, or as the commit holds it, for lines
// that kept no text.
async function fileLines(root: string, path: string, first: number, last: number, at: string | undefined): Promise<string[]> {
  const peek = await call("peek.file", { root, path, ...(at === undefined ? {} : { at }) });
  if (peek.text == null) throw new Error(`${path} shows no text`);
  return peek.text.split("\n").slice(first - 1, last).map((line) => line.replace(/\r$/, ""));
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

export function excerptLines(ref: Excerpt): HTMLElement {
  const file = ref.file;
  const anchor = ref.anchor;
  const first = anchor.start_line;
  const last = anchor.end_line;
  const old = anchor.side === "old";
  const name = file.path.slice(file.path.lastIndexOf("/") + 1);
  const range = first === last ? `${first}` : `${first}-${last}`;
  const head = el(
    "button",
    { type: "button", class: "ui-button ui-quiet zc-excerpt-head", "data-path": file.path },
    el("span", { class: "zc-ref-n" }, `[${ref.n}]`),
    " ",
    `${name}:${range}`,
    anchor.side == null ? null : el("span", { class: "zc-excerpt-side" }, old ? " before the change" : " after the change"),
  );
  const at = anchor.commit ?? undefined;
  head.addEventListener("click", () => void peekPanel().openFile(file.root, file.path, { line: first, lastLine: last > first ? last : undefined, at }));
  const language = languageOf(file.path);
  const lines = el("div", { class: "review-hunk zc-excerpt-lines" });
  const draw = (texts: string[]): void => lines.replaceChildren(...texts.map((text, at) => lineRow(text, first + at, old, language)));
  if (anchor.excerpt != null) draw(anchor.excerpt.split("\n"));
  else {
    fileLines(file.root, file.path, first, last, at).then(draw, (error: unknown) => {
      lines.replaceChildren(el("p", { class: "zc-excerpt-failed" }, error instanceof Error ? error.message : String(error)));
    });
  }
  return el("figure", { class: "zc-excerpt", "data-n": String(ref.n), "data-path": file.path }, head, lines);
}
