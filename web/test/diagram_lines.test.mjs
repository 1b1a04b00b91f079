// The line a broken diagram is told to break on (src/diagram_lines.ts), read from
// Mermaid's message as `zenip validate` reads it: counted over the whole text, front
// matter included, never past the diagram's last line.
import assert from "node:assert/strict";
import { test } from "node:test";
import { diagramLine, frontMatterLines, reportedLine } from "../src/diagram_lines.ts";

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
    // Counted over the whole text already, or after the front matter.
    [framed, "Error at line 6, column 8: Expected a node id, got the end of the text.\n6 |   b -->", 6],
    [framed, "Parse error on line 3:\n...b -->", 6],
    // Past the end: the last line; before the start: the first.
    [framed, "Error at line 9, column 1: x", 6],
    [framed, "Parse error on line 9:", 6],
    ["flowchart TD\n  a -->\n", "Error at line 2, column 9: x", 2],
    ["flowchart TD\n  a -->\n", "Parse error on line 0:", 1],
    ["flowchart TD", "Error at line 4, column 1: x", 1],
  ];
  for (const [text, message, line] of cases) {
    const reported = reportedLine(message);
    assert.ok(reported !== undefined, message);
    assert.equal(diagramLine(text, reported), line, `${JSON.stringify(text)} ${message}`);
  }
});

test("a message that names no line", () => {
  for (const message of ["Error at line x", "Parse error online 2", "error on line 2", "No diagram type detected", "Error at line 99999999999:"]) {
    assert.equal(reportedLine(message), undefined, message);
  }
});
