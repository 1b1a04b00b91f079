// Where a broken Mermaid diagram broke, counted as `zenip validate` counts it: over the
// whole text of the diagram, its front matter included. Mermaid reads the diagram with
// its front matter taken off, so the line it names is that many lines short.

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

// The line of the diagram's text that Mermaid's line `reported` stands on.
export function diagramLine(text: string, reported: number): number {
  return Math.max(1, Math.min(reported + frontMatterLines(text), lineCount(text)));
}
