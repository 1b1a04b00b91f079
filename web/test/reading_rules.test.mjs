// The reading place (src/views/reading_rules.ts): the page a document reopens on, whether
// the first page drawn goes back to the place left, and the place recorded as a share of
// the block at the top edge, found again in another layout.
import assert from "node:assert/strict";
import { test } from "node:test";
import { aboveOf, pageToReopen, readingToRestore, scrollForShare, shareAbove } from "../src/views/reading_rules.ts";

// guide
// ├── guide/setup
// │   └── guide/setup/linux
// └── guide/usage
const book = {
  home: "guide",
  pages: [
    { id: "guide", title: "Guide" },
    { id: "guide/setup", title: "Setup", parent: "guide" },
    { id: "guide/setup/linux", title: "Linux", parent: "guide/setup" },
    { id: "guide/usage", title: "Usage", parent: "guide" },
  ],
};

test("a page's ancestors come nearest first, and a loop in the outline ends them", () => {
  assert.deepEqual(aboveOf(book, "guide/setup/linux"), ["guide/setup", "guide"]);
  assert.deepEqual(aboveOf(book, "guide"), []);
  assert.deepEqual(aboveOf(book, "not/listed"), []);
  const looped = { pages: [{ id: "a", parent: "b" }, { id: "b", parent: "a" }] };
  assert.deepEqual(aboveOf(looped, "a"), ["b", "a"]);
});

test("a document reopens on the page left, else on its nearest ancestor still there", () => {
  const cases = [
    { why: "the page is still there", reading: { page: "guide/setup/linux", above: ["guide/setup", "guide"] }, page: "guide/setup/linux" },
    { why: "the page is gone", reading: { page: "guide/setup/mac", above: ["guide/setup", "guide"] }, page: "guide/setup" },
    { why: "its parent is gone too", reading: { page: "old/setup/mac", above: ["old/setup", "guide"] }, page: "guide" },
    { why: "nothing of it is left", reading: { page: "old/page", above: ["old"] }, page: undefined },
    { why: "no ancestors recorded", reading: { page: "old/page" }, page: undefined },
    { why: "nothing was read yet", reading: undefined, page: undefined },
  ];
  for (const { why, reading, page } of cases) assert.equal(pageToReopen(book, reading), page, why);
});

test("the first page drawn goes back to the place left only on that page, without a heading or a thread in the address", () => {
  const reading = { page: "guide/usage", scroll: 840, place: { block: "b3", share: 0.25 } };
  const cases = [
    { why: "the page left, plain address", drawn: { page: "guide/usage", hash: "", openedOnThread: false }, back: reading },
    { why: "another page", drawn: { page: "guide/setup", hash: "", openedOnThread: false }, back: undefined },
    { why: "an address with a heading", drawn: { page: "guide/usage", hash: "#install", openedOnThread: false }, back: undefined },
    { why: "a tab opened on a thread", drawn: { page: "guide/usage", hash: "", openedOnThread: true }, back: undefined },
    { why: "no page drawn", drawn: { page: undefined, hash: "", openedOnThread: false }, back: undefined },
  ];
  for (const { why, drawn, back } of cases) assert.equal(readingToRestore(reading, drawn), back, why);
  assert.equal(readingToRestore(undefined, { page: "guide/usage", hash: "", openedOnThread: false }), undefined, "nothing was read");
});

test("the share of the block above the top edge is at most 1, to a thousandth, and below 0 under the edge", () => {
  const edge = 56;
  const cases = [
    { why: "a quarter above the edge", box: { top: 6, height: 200 }, share: 0.25 },
    { why: "the block starts at the edge", box: { top: 56, height: 200 }, share: 0 },
    { why: "the block starts below the edge", box: { top: 300, height: 200 }, share: -1.22 },
    { why: "the edge in the room above the block", box: { top: 62, height: 200 }, share: -0.03 },
    { why: "all of it above", box: { top: -400, height: 200 }, share: 1 },
    { why: "a third, rounded", box: { top: 55, height: 3 }, share: 0.333 },
    { why: "a block without height", box: { top: 55, height: 0 }, share: 1 },
  ];
  for (const { why, box, share } of cases) assert.equal(shareAbove(box, edge), share, why);
});

test("a place recorded in one layout is found again when the blocks above it moved", () => {
  const edge = 56;
  for (const { scrollY, top, height, grown } of [
    { scrollY: 1200, top: -44, height: 400, grown: 0 },
    { scrollY: 1200, top: -44, height: 400, grown: 350 },
    { scrollY: 3000, top: 10, height: 90, grown: -120 },
    { scrollY: 64, top: 0, height: 1000, grown: 800 },
    { scrollY: 85, top: 136, height: 40, grown: 0 },
  ]) {
    const share = shareAbove({ top, height }, edge);
    // On reload the page starts at the top, with what lies above the block grown by `grown`.
    const topAfterReload = top + scrollY + grown;
    const scrolled = scrollForShare(0, { top: topAfterReload, height }, share, edge);
    const topThen = topAfterReload - scrolled;
    assert.ok(Math.abs(shareAbove({ top: topThen, height }, edge) - share) <= 0.003, `share ${share} after growing ${grown}`);
    if (grown === 0) assert.equal(scrolled, scrollY, "the same layout scrolls to the same offset");
  }
});
