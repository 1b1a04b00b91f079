// The conversations' rules of which answer counts (src/comments/conversations_model.ts):
// the threads' answers that overtake each other, the events heard while an answer was on
// its way, and a thread asked for by the place left, which gives way to the human's moves
// of the panel. The server's calls are answered by the test, in the order it chooses.
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { setImmediate } from "node:timers";

// The pages' modules read the browser's navigator and send their calls through fetch.
globalThis.navigator ??= { userAgent: "node" };
const asked = [];
globalThis.fetch = (_url, init) => {
  const { method, params } = JSON.parse(init.body);
  if (method !== "document.get") return Promise.resolve(answer({ value: null }));
  return new Promise((done) => asked.push({ params, answer: (result) => done(answer(result)) }));
};
function answer(result) {
  return { status: 200, json: () => Promise.resolve({ result }) };
}

const { ConversationsModel } = await import("../src/comments/conversations_model.ts");
const { getOpeningDocument } = await import("../src/api.ts");
const { serverEvents } = await import("../src/events.ts");

function thread(id, title, page) {
  return {
    id,
    document_id: "doc",
    status: "open",
    title,
    author: "user",
    body: title,
    created_at: "2026-12-01T10:00:00Z",
    context: page === undefined ? [] : [{ page }],
    replies: [],
  };
}

function documentAnswer(cursor, threads) {
  return { cursor, comments: threads, book: { pages: [{ id: "intro", title: "Intro" }, { id: "usage", title: "Usage" }] } };
}

// Lets every call made and answer given so far reach the other side.
const settle = () => new Promise((done) => setImmediate(done));

let open;
let drawn;
function model() {
  return new ConversationsModel({
    isOpen: (id) => open.has(id),
    drawAll: () => drawn.push("all"),
    drawPanel: () => drawn.push("panel"),
    seenNow: () => undefined,
  });
}

beforeEach(() => {
  asked.length = 0;
  open = new Set();
  drawn = [];
});

test("an answer of the threads that arrives after a newer one does not replace it", async () => {
  const conversations = model();
  conversations.pageShown("doc", "intro");
  conversations.refresh();
  await settle();
  assert.equal(asked.length, 2);
  const [older, newer] = asked;
  newer.answer(documentAnswer(12, [thread("c1", "renamed", "intro")]));
  await settle();
  older.answer(documentAnswer(9, [thread("c1", "first title", "intro")]));
  await settle();
  assert.equal(conversations.list.threads.get("c1").title, "renamed");
});

test("of two answers at one cursor, the one asked last counts whatever their order", async () => {
  const conversations = model();
  conversations.pageShown("doc", "intro");
  conversations.refresh();
  await settle();
  const [first, second] = asked;
  second.answer(documentAnswer(9, [thread("c1", "asked last", "intro")]));
  await settle();
  first.answer(documentAnswer(9, [thread("c1", "asked first", "intro")]));
  await settle();
  assert.equal(conversations.list.threads.get("c1").title, "asked last");
});

test("a thread event heard while the answer was on its way stays over that older answer", async () => {
  const conversations = model();
  conversations.pageShown("doc", "intro");
  await settle();
  conversations.event({ kind: "comment_added", seq: 10, document_id: "doc", comment: thread("c2", "new one", "intro") });
  asked[0].answer(documentAnswer(9, [thread("c1", "old one", "intro")]));
  await settle();
  assert.deepEqual([...conversations.list.threads.keys()].sort(), ["c1", "c2"]);
  // The event is in an answer at its cursor or later: heard again, it changes nothing.
  conversations.refresh();
  await settle();
  asked.at(-1).answer(documentAnswer(10, [thread("c1", "old one", "intro"), thread("c2", "new one", "intro")]));
  await settle();
  assert.deepEqual([...conversations.list.threads.keys()].sort(), ["c1", "c2"]);
});

test("the answer for a document left is dropped", async () => {
  const conversations = model();
  conversations.pageShown("doc", "intro");
  conversations.pageShown("other", "home");
  await settle();
  asked[0].answer(documentAnswer(9, [thread("c1", "of the document left", "intro")]));
  await settle();
  assert.equal(conversations.list.document, "other");
  assert.equal(conversations.list.threads.size, 0);
});

test("a thread asked for by the place left opens only while the human has not moved the panel", async () => {
  for (const { why, move, opens } of [
    { why: "nothing moved", move: () => undefined, opens: true },
    { why: "the panel was closed", move: (conversations) => conversations.moved(), opens: false },
    { why: "another thread was opened", move: (conversations) => conversations.threadOpened("c9"), opens: false },
  ]) {
    const conversations = model();
    conversations.pageShown("doc", "intro");
    await settle();
    asked.at(-1).answer(documentAnswer(9, [thread("c1", "left open", "intro")]));
    await conversations.loading;
    conversations.want({ document: "doc", thread: "c1" }, conversations.unmoved());
    move(conversations);
    assert.deepEqual(conversations.wantedStep(), { kind: "thread", thread: "c1", open: opens }, why);
    assert.equal(conversations.wantedStep(), undefined, `${why}: asked once`);
  }
});

test("a thread asked for by its address opens whatever the panel did, on its own page first", async () => {
  const conversations = model();
  conversations.pageShown("doc", "intro");
  await settle();
  asked.at(-1).answer(documentAnswer(9, [thread("c1", "on usage", "usage")]));
  await conversations.loading;
  conversations.want({ document: "doc", thread: "c1" });
  conversations.moved();
  assert.deepEqual(conversations.wantedStep(), { kind: "page", document: "doc", page: "usage" });
  // Still wanted until its page is shown.
  conversations.pageShown("doc", "usage");
  assert.deepEqual(conversations.wantedStep(), { kind: "thread", thread: "c1", open: true });
});

test("the thread open in the panel stays listed on the page it was opened on after it left the page", async () => {
  const conversations = model();
  conversations.pageShown("doc", "intro");
  await settle();
  asked.at(-1).answer(documentAnswer(9, [thread("c1", "here", "intro"), thread("c2", "elsewhere", "usage")]));
  await conversations.loading;
  conversations.threadOpened("c1");
  open.add("c1");
  conversations.put({ ...thread("c1", "here", "usage") });
  assert.deepEqual(conversations.pageThreads().map((t) => t.id), ["c1"], "kept while open");
  conversations.threadClosed("c1");
  open.delete("c1");
  assert.deepEqual(conversations.pageThreads().map((t) => t.id), [], "gone once closed");
});

test("a diagram shown on its own shows every thread of its document, and a book's page only its own", async () => {
  const onTheDiagram = { ...thread("c1", "on a part", undefined), context: [{ diagram: "states.svg" }] };
  const wholeDiagram = { ...thread("c2", "on the whole picture", undefined), context: [{ diagram: "states.svg" }] };
  const conversations = model();
  conversations.pageShown("doc", "");
  await settle();
  asked.at(-1).answer({ cursor: 9, comments: [onTheDiagram, wholeDiagram] });
  await conversations.loading;
  assert.deepEqual(conversations.pageThreads().map((shown) => shown.id), ["c1", "c2"]);
  assert.deepEqual(conversations.bookThreads(), []);
  conversations.pageShown("book", "intro");
  await settle();
  asked.at(-1).answer(documentAnswer(10, [{ ...thread("c3", "on intro", "intro"), document_id: "book" }, { ...thread("c4", "on usage", "usage"), document_id: "book" }]));
  await conversations.loading;
  assert.deepEqual(conversations.pageThreads().map((shown) => shown.id), ["c3"]);
});

test("the first look at a document just opened takes the answer it was opened with, unless an event of that document came since", async () => {
  // An event of another document changes nothing of this one's answer: on a slow start
  // the server's own events elsewhere must not make the page ask again.
  for (const heard of ["none", "elsewhere", "own"]) {
    asked.length = 0;
    const document = `heard-${heard}`;
    const opened = getOpeningDocument(document);
    await settle();
    const own = (title) => ({ ...thread("c1", title, "intro"), document_id: document });
    asked[0].answer({ ...documentAnswer(9, [own("as opened")]), id: document });
    await opened;
    if (heard !== "none") {
      const about = heard === "own" ? document : "other";
      serverEvents.dispatch({ kind: "comment_added", seq: 10, document_id: about, comment: { ...thread("c9", "elsewhere", "intro"), document_id: about } });
    }
    const conversations = model();
    conversations.pageShown(document, "intro");
    await settle();
    const afresh = heard === "own";
    assert.equal(asked.length, afresh ? 2 : 1, `${heard}: ${afresh ? "asked afresh" : "taken"}`);
    if (afresh) asked[1].answer({ ...documentAnswer(11, [own("asked afresh")]), id: document });
    await conversations.loading;
    assert.equal(conversations.list.threads.get("c1").title, afresh ? "asked afresh" : "as opened", heard);
  }
});
