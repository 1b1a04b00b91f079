// Where a review's conversation marks stand in each part of the review
// (src/reviews/mark_places.ts): which places a part shows and on which side, an outdated
// place on its lines as written only where the part shows the commit it was written at,
// a moved one saying where it was written, and a place on a line the part does not draw
// listed above the file's lines.
import assert from "node:assert/strict";
import { test } from "node:test";

const { fileMarks } = await import("../src/reviews/mark_places.ts");

const root = "/repo";
const branch = "b".repeat(40);
const lastRead = "s".repeat(40);
// A file whose drawn lines are new 1-10 and old 1-9 (old 6 removed, new 6-7 added).
const file = {
  path: "calc.py",
  status: "M",
  add: 2,
  del: 1,
  hunks: [
    {
      old_start: 1,
      new_start: 1,
      rows: [
        ...[1, 2, 3, 4, 5].map((n) => ({ kind: "context", old: n, new: n, text: "" })),
        { kind: "del", old: 6, text: "" },
        { kind: "add", new: 6, text: "" },
        { kind: "add", new: 7, text: "" },
        ...[7, 8, 9].map((n) => ({ kind: "context", old: n, new: n + 1, text: "" })),
      ],
    },
  ],
};

function scope(threads, { uncommitted } = {}) {
  return {
    root,
    kind: "other",
    branch: { name: "feature", sha: branch },
    base: { name: "main", sha: "m".repeat(40) },
    merge_base: "m".repeat(40),
    commits: [],
    files: [file],
    since: { from: lastRead, commits: [], files: [file] },
    ...(uncommitted === undefined ? {} : { uncommitted }),
    threads,
  };
}

// The conversation c1 whose first message names lines `start`-`end` at `commit`.
function written(start, end, commit) {
  const anchor = { type: "source", start_line: start, end_line: end, side: "new", ...(commit === undefined ? {} : { commit }) };
  return [{ id: "c1", body: "", author: "user", created_at: "", status: "open", document_id: "d1", refs: [{ n: 1, anchor, file: { root, kind: "other", path: `${root}/calc.py` } }] }];
}

const place = (part, side, start, end, outdated) => ({ comment: "c1", n: 1, part, path: "calc.py", side, start, end, ...(outdated ? { outdated: true } : {}) });

// What a part shows of a place: where ("row" or "listed"), its side and lines, its note.
function shown(part, at, threads, options) {
  const { rows, listed } = fileMarks(scope([at], options), part, file, threads);
  return [...rows.map((mark) => ["row", mark]), ...listed.map((mark) => ["listed", mark])].map(([where, mark]) => `${where} ${mark.side} ${mark.start}-${mark.end}${mark.note}`);
}

test("each part shows the places found in the versions it draws", () => {
  const cases = [
    // the branch's new side: All changes and Since last read, not Not committed
    ["commits", place("commits", "new", 7, 7), ["row new 7-7"]],
    ["since", place("commits", "new", 7, 7), ["row new 7-7"]],
    ["worktree", place("commits", "new", 7, 7), []],
    // the merge base's old side: All changes only
    ["commits", place("commits", "old", 6, 6), ["row old 6-6"]],
    ["since", place("commits", "old", 6, 6), []],
    // the lines last read: Since last read only
    ["since", place("since", "old", 6, 6), ["row old 6-6"]],
    ["commits", place("since", "old", 6, 6), []],
    // the worktree's new side: where the file has no uncommitted change it is the branch's
    ["worktree", place("worktree", "new", 7, 7), ["row new 7-7"]],
    ["commits", place("worktree", "new", 7, 7), ["row new 7-7"]],
  ];
  for (const [part, at, expected] of cases) assert.deepEqual(shown(part, at, written(at.start, at.end)), expected, `${part} ${at.part} ${at.side}`);
  const changed = { uncommitted: [{ ...file, hunks: [] }] };
  assert.deepEqual(shown("commits", place("worktree", "new", 7, 7), written(7, 7), changed), []);
});

test("an outdated place stands on its written lines only where the part shows their commit", () => {
  const outdated = place("commits", "new", 6, 6, true);
  assert.deepEqual(shown("since", outdated, written(6, 6, lastRead)), ["row old 6-6 (outdated)"]);
  assert.deepEqual(shown("commits", outdated, written(6, 6, lastRead)), ["listed new 6-6 (outdated: line 6 as written)"]);
  assert.deepEqual(shown("since", outdated, written(6, 6, "o".repeat(40))), ["listed new 6-6 (outdated: line 6 as written)"]);
  assert.deepEqual(shown("worktree", outdated, written(6, 6, lastRead)), []);
});

test("a moved place says where it was written; one beyond the drawn lines is listed", () => {
  assert.deepEqual(shown("commits", place("commits", "new", 7, 7), written(5, 5, branch)), ["row new 7-7 (moved from line 5)"]);
  assert.deepEqual(shown("commits", place("commits", "new", 14, 15), written(13, 14, branch)), ["listed new 14-15 (lines 14–15, moved from lines 13–14)"]);
  assert.deepEqual(shown("commits", place("commits", "new", 14, 14), written(14, 14, branch)), ["listed new 14-14 (line 14)"]);
  // An old-side place stands on a line both sides keep, by its old number.
  assert.deepEqual(shown("commits", place("commits", "old", 8, 8), written(8, 8)), ["row old 8-8"]);
  // Without the conversation's messages no written lines are known: no moved note.
  assert.deepEqual(shown("commits", place("commits", "new", 7, 7), []), ["row new 7-7"]);
});
