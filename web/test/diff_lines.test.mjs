// How the pages number the lines of a diff block (src/views/diff_lines.ts), with the
// cases the server's book check is held to (tests/fixtures/render/diff_numbering.json):
// a mark stands on the row the check counted it on, and a removed line, a lone "-"
// included, gets no number and the removed shading.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { URL } from "node:url";
import { isRemovedLine, lineNumbers } from "../src/views/diff_lines.ts";

const cases = JSON.parse(readFileSync(new URL("../../tests/fixtures/render/diff_numbering.json", import.meta.url), "utf8"));

test("diff lines numbered as the book check numbers them", () => {
  assert.ok(cases.length > 0);
  for (const { lines, start, numbers } of cases) {
    const drawn = lineNumbers(lines, start, true).map((number, at) =>
      number !== undefined ? String(number) : isRemovedLine(lines[at]) ? "-" : "_",
    );
    assert.equal(drawn.join(" "), numbers, JSON.stringify(lines));
  }
});

test("a block without diff numbers every line from its start", () => {
  assert.deepEqual(lineNumbers(["-", "@@ +9 @@", "x"], 4, false), [4, 5, 6]);
});
