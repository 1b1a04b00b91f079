// The line a broken diagram is told to break on (src/diagram_lines.ts): Mermaid's line
// moved past the diagram's front matter, never past the diagram's last line.
import assert from "node:assert/strict";
import { test } from "node:test";
import { diagramLine, frontMatterLines } from "../src/diagram_lines.ts";

test("front matter lines", () => {
  const cases = [
    ["---\ntitle: Flow\n---\nflowchart TD\n", 3],
    ["---\ntitle: Flow\n\n---\nflowchart TD\n", 4],
    ["---\n\n---\nflowchart TD\n", 3],
    // Never closed, or closed right on the second line: no front matter.
    ["---\ntitle: Flow\nflowchart TD\n", 0],
    ["---\n---\nflowchart TD\n", 0],
    ["---\r\ntitle: Flow\r\n---\r\nflowchart TD\r\n", 0],
    ["flowchart TD\n  a --> b\n", 0],
  ];
  for (const [text, lines] of cases) assert.equal(frontMatterLines(text), lines, JSON.stringify(text));
});

test("the line of the diagram", () => {
  const framed = "---\ntitle: Flow\n---\nflowchart TD\n  a --> b\n  b -->\n";
  const cases = [
    [framed, 3, 6],
    // Past the end: the last line; before the start: the first.
    [framed, 9, 6],
    ["flowchart TD\n  a -->\n", 2, 2],
    ["flowchart TD\n  a -->\n", 0, 1],
    ["flowchart TD", 4, 1],
  ];
  for (const [text, reported, line] of cases) assert.equal(diagramLine(text, reported), line, `${JSON.stringify(text)} ${reported}`);
});
