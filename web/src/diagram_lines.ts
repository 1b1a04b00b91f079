// Where a broken Mermaid diagram broke, counted as `zenip validate` counts it: over the
// whole text of the diagram, its front matter included. Mermaid names the line in its
// message in one of two forms: "Error at line N, column M", counted over the whole text
// (the form of the parsers Mermaid has now), or " error on line N", counted after the
// front matter, which Mermaid reads apart (the form of its older, generated parsers).

export interface ReportedLine {
  number: number;
  afterFrontMatter: boolean;
}

// The lines a front matter at the start of the text takes, the closing "---" included; 0
// without one. It opens with "---" and a line feed, and closes at the first "---" that
// follows a later line feed (so "---" right on the second line closes nothing).
export function frontMatterLines(text: string): number {
  if (!text.startsWith("---\n")) return 0;
  const rest = text.slice(4);
  const closing = rest.indexOf("\n---");
  if (closing < 0) return 0;
  let lines = 3;
  for (let at = 0; at < closing; at++) if (rest[at] === "\n") lines++;
  return lines;
}

function lineCount(text: string): number {
  const lines = text.split("\n");
  return text.endsWith("\n") ? lines.length - 1 : lines.length;
}

// The digits right after the first `phrase` of the message, when there are some.
function numberAfter(message: string, phrase: string): number | undefined | null {
  const at = message.indexOf(phrase);
  if (at < 0) return null;
  const digits = /^\d+/.exec(message.slice(at + phrase.length))?.[0];
  return digits === undefined || Number(digits) > 0xffffffff ? undefined : Number(digits);
}

// The line Mermaid's message names, and how it counted it; nothing when it names none.
export function reportedLine(message: string): ReportedLine | undefined {
  const body = numberAfter(message, " error on line ");
  if (body !== null) return body === undefined ? undefined : { number: body, afterFrontMatter: true };
  const whole = numberAfter(message, "Error at line ");
  return whole === null || whole === undefined ? undefined : { number: whole, afterFrontMatter: false };
}

// The line of the diagram's text that Mermaid's reported line stands on.
export function diagramLine(text: string, reported: ReportedLine): number {
  const line = reported.number + (reported.afterFrontMatter ? frontMatterLines(text) : 0);
  return Math.max(1, Math.min(line, lineCount(text)));
}
