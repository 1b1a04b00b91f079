// The composer's keep-what-came-after (src/comments/composer_keep.ts): once a message is
// sent, what the human typed, attached or picked while it was on its way stays for the
// next one, and only what was sent is taken out.
import assert from "node:assert/strict";
import { test } from "node:test";
import { textAfterSend, withoutSent } from "../src/comments/composer_keep.ts";

test("the field keeps the words typed after the sent text", () => {
  const cases = [
    { why: "nothing typed since", now: "Please rename it", sent: "Please rename it", kept: "" },
    { why: "a word typed after", now: "Please rename it and the test", sent: "Please rename it", kept: "and the test" },
    { why: "a new paragraph begun", now: "First point\n\nSecond point", sent: "First point", kept: "Second point" },
    { why: "a space typed and nothing more", now: "Done ", sent: "Done", kept: "" },
    { why: "the sent words changed meanwhile", now: "Please rename them", sent: "Please rename it", kept: "Please rename them" },
    { why: "the field emptied meanwhile", now: "", sent: "Please rename it", kept: "" },
    { why: "the field rewritten meanwhile", now: "Something else", sent: "Please rename it", kept: "Something else" },
    { why: "only files were sent", now: "and this", sent: "", kept: "and this" },
    { why: "words typed before the sent text", now: "Also: Please rename it", sent: "Please rename it", kept: "Also: Please rename it" },
  ];
  for (const { why, now, sent, kept } of cases) assert.equal(textAfterSend(now, sent), kept, why);
});

test("files attached and places picked while sending stay, in their order", () => {
  const sentFile = { id: "a" };
  const laterFile = { id: "b" };
  const alsoLater = { id: "c" };
  assert.deepEqual(withoutSent([sentFile, laterFile, alsoLater], [sentFile]), [laterFile, alsoLater]);
  assert.deepEqual(withoutSent([sentFile], [sentFile]), []);
  assert.deepEqual(withoutSent([laterFile], []), [laterFile]);
});

test("an item is taken out by being the one sent, not by looking like it", () => {
  const sent = { page: "intro", label: "this paragraph" };
  const samePlaceAgain = { page: "intro", label: "this paragraph" };
  assert.deepEqual(withoutSent([sent, samePlaceAgain], [sent]), [samePlaceAgain]);
});
