// Turning the markdown block at the caret into another kind: a paragraph, a heading of
// level 1 to 3, an open task, an item of a bulleted or numbered list, a toggle (a
// summary that folds what stands below it), a code block. A list item or a heading is
// one line; a paragraph runs to the blank lines around it; inside a fenced code block
// the block is the fence with its lines. The text of the block keeps its words; only
// its marks change.

// The kinds a block can be turned into (a page block's own kind is the record's BlockKind).
export type TurnKind = "text" | "heading_1" | "heading_2" | "heading_3" | "task" | "bullet" | "numbered" | "toggle" | "code";

export interface Turned {
  text: string;
  // Where the caret stands after: at the end of the block.
  caret: number;
}

const lineMark = /^(\s*)(#{1,6}\s+|[-*+]\s+\[[ xX]\]\s+|[-*+]\s+|\d+[.)]\s+|>\s?)/;
const fence = /^\s*(```|~~~)/;

interface Span {
  first: number;
  last: number;
  fenced: boolean;
  // A toggle's summary, and the lines it folds, which stay below whatever it becomes.
  toggle?: { summary: string; folded: string[] };
}

const summaryLine = /^\s*<summary>(.*)<\/summary>\s*$/;

// The toggle whose opening or summary line is `at`.
function toggleSpan(lines: string[], at: number): Span | undefined {
  const open = lines[at]?.trim() === "<details>" ? at : lines[at - 1]?.trim() === "<details>" && summaryLine.test(lines[at] ?? "") ? at - 1 : undefined;
  if (open === undefined) return undefined;
  const summary = summaryLine.exec(lines[open + 1] ?? "");
  if (summary === null) return undefined;
  const close = lines.findIndex((line, index) => index > open && line.trim() === "</details>");
  if (close < 0) return undefined;
  const folded = lines.slice(open + 2, close);
  while (folded[0]?.trim() === "") folded.shift();
  while (folded.at(-1)?.trim() === "") folded.pop();
  return { first: open, last: close, fenced: false, toggle: { summary: summary[1] ?? "", folded } };
}

// The fence around the line `at`, when it stands inside one.
function fencedSpan(lines: string[], at: number): Span | undefined {
  let open: number | undefined;
  for (let index = 0; index < lines.length; index += 1) {
    if (!fence.test(lines[index] ?? "")) continue;
    if (open === undefined) open = index;
    else {
      if (open <= at && at <= index) return { first: open, last: index, fenced: true };
      open = undefined;
    }
  }
  return undefined;
}

function blockSpan(lines: string[], at: number): Span {
  const fenced = fencedSpan(lines, at) ?? toggleSpan(lines, at);
  if (fenced !== undefined) return fenced;
  const line = lines[at] ?? "";
  if (lineMark.test(line) || line.trim() === "" || line.trim().startsWith("<")) return { first: at, last: at, fenced: false };
  const joins = (index: number): boolean => {
    const other = lines[index];
    return other !== undefined && other.trim() !== "" && !lineMark.test(other) && !fence.test(other) && !other.trim().startsWith("<");
  };
  let first = at;
  let last = at;
  while (joins(first - 1)) first -= 1;
  while (joins(last + 1)) last += 1;
  return { first, last, fenced: false };
}

// The block's words without its marks, one line a line.
function wordsOf(lines: string[], span: Span): string[] {
  if (span.toggle !== undefined) return [span.toggle.summary];
  const inner = span.fenced ? lines.slice(span.first + 1, span.last) : lines.slice(span.first, span.last + 1);
  if (span.fenced) return inner;
  return inner.map((line) => line.replace(lineMark, "$1").replace(/^<summary>(.*)<\/summary>$/, "$1"));
}

function marked(words: string[], kind: TurnKind): string[] {
  const joined = words.map((line) => line.trim()).join(" ");
  switch (kind) {
    case "text":
      return words.map((line) => line.trim());
    case "heading_1":
      return [`# ${joined}`];
    case "heading_2":
      return [`## ${joined}`];
    case "heading_3":
      return [`### ${joined}`];
    case "task":
      return [`- [ ] ${joined}`];
    case "bullet":
      return [`- ${joined}`];
    case "numbered":
      return [`1. ${joined}`];
    case "toggle":
      return ["<details>", `<summary>${joined}</summary>`, "", "</details>"];
    case "code":
      return ["```", ...words, "```"];
  }
}

// The line of `text` the offset `caret` stands on.
function lineAt(text: string, caret: number): number {
  return text.slice(0, caret).split("\n").length - 1;
}

export function turnInto(text: string, caret: number, kind: TurnKind): Turned {
  const lines = text.split("\n");
  const span = blockSpan(lines, lineAt(text, caret));
  const folded = span.toggle?.folded ?? [];
  // A toggle stays a toggle with what it folds; anything else it becomes has that below it.
  const next =
    kind === "toggle" && span.toggle !== undefined
      ? lines.slice(span.first, span.last + 1)
      : [...marked(wordsOf(lines, span), kind), ...(folded.length === 0 ? [] : ["", ...folded])];
  const before = lines.slice(0, span.first);
  const out = [...before, ...next, ...lines.slice(span.last + 1)];
  const end = [...before, ...next].join("\n").length;
  return { text: out.join("\n"), caret: end };
}

// The block at the caret, its words, and the text around it: for a block that becomes
// a link to a page of its own.
export function blockAt(text: string, caret: number): { start: number; end: number; words: string } {
  const lines = text.split("\n");
  const span = blockSpan(lines, lineAt(text, caret));
  const start = lines.slice(0, span.first).join("\n").length + (span.first > 0 ? 1 : 0);
  const end = lines.slice(0, span.last + 1).join("\n").length;
  return { start, end, words: wordsOf(lines, span).map((line) => line.trim()).join(" ").trim() };
}
