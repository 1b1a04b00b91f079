// The two sections of the page list that follow the document's conversations rather
// than its book: Questions (the questions blocks that wait for the human, `questions.open`)
// and Conversations (its open conversations by name). Both are drawn with the list from
// what is known, and filled in place when the answers and the threads come; a favourite
// conversation's row takes its name from the same threads, so one conversation has one
// name in the list, the panel and its tab.
import { pathOf } from "../address";
import { call } from "../api";
import { on } from "../events";
import { el } from "../dom";
import { Latest } from "../latest";
import { questionsEventKinds } from "../event_kinds";
import type { BookOutline, QuestionsBlockEntry } from "../generated/records";
import type { Thread } from "../comments/threads";
import { threadName } from "../comments/thread_names";
import { inRuns, replaceRows } from "./nav_runs";

interface Known {
  questions: QuestionsBlockEntry[] | undefined;
  threads: Thread[] | undefined;
  // The readings of its questions; none before the first.
  asking: Latest | undefined;
  // When a list drawn before both sections are known stops waiting unseen: set by its
  // first drawing, so a drawing anew waits no longer than the first was to.
  unseenUntil: number | undefined;
  // The server drew the page list with none of either open (first_page_nav.cpp): the
  // list says so, as it did, until the pages know for themselves.
  servedNone: boolean;
}

const known = new Map<string, Known>();
// The page titles of the book drawn last, so that a question names its page as the list does.
let titles = new Map<string, string>();

function knownOf(document: string): Known {
  let entry = known.get(document);
  if (entry === undefined) {
    entry = { questions: undefined, threads: undefined, asking: undefined, unseenUntil: undefined, servedNone: false };
    known.set(document, entry);
  }
  return entry;
}

const conversationHref = (document: string, thread: string): string =>
  `/d/${encodeURIComponent(document)}/c/${encodeURIComponent(thread)}`;

function questionRow(document: string, block: QuestionsBlockEntry): HTMLElement {
  const page = block.page;
  const href = page == null ? conversationHref(document, block.comment ?? "") : pathOf({ kind: "document", document, page });
  const where = page == null ? undefined : (titles.get(page) ?? page);
  return el(
    "li",
    { class: "nav-question" },
    el(
      "a",
      { class: "nav-page nav-question-link", href, "data-question": block.block ?? block.title },
      block.title,
      el("span", { class: "nav-note" }, ` ${block.open}/${block.total}${where === undefined ? "" : ` · ${where}`}`),
    ),
  );
}

function conversationRow(document: string, thread: Thread): HTMLElement {
  return el(
    "li",
    { class: "nav-conversation" },
    el("a", { class: "nav-page nav-conversation-link", href: conversationHref(document, thread.id), "data-conversation": thread.id }, threadName(thread)),
  );
}

// The open conversations, the one that changed last first.
function openThreads(threads: Thread[]): Thread[] {
  return threads
    .filter((thread) => thread.status === "open")
    .sort((a, b) => Date.parse(b.updated_at) - Date.parse(a.updated_at));
}

function questionItems(document: string): HTMLElement[] {
  const entry = knownOf(document);
  const blocks = entry.questions ?? (entry.servedNone ? [] : undefined);
  if (blocks === undefined) return [];
  if (blocks.length === 0) return [el("li", { class: "nav-none" }, "No open questions")];
  return inRuns(blocks.map((block) => questionRow(document, block)));
}

function conversationItems(document: string): HTMLElement[] {
  const entry = knownOf(document);
  const threads = entry.threads ?? (entry.servedNone ? [] : undefined);
  if (threads === undefined) return [];
  const open = openThreads(threads);
  if (open.length === 0) return [el("li", { class: "nav-none" }, "No open conversations")];
  return inRuns(open.map((thread) => conversationRow(document, thread)));
}

const knowsBoth = (entry: Known): boolean => entry.servedNone || (entry.questions !== undefined && entry.threads !== undefined);

// The page list the server drew for `document` said no question and no conversation
// is open: the pages' own list says so too until they know.
export function servedNoneOpen(document: string): void {
  knownOf(document).servedNone = true;
}

// A list drawn before the two sections know what they show stays unseen until they do
// (or for a moment at most): filled once seen, a long list of open conversations pushed
// the pages below it down under the reader's eyes.
const unseenAtMostMs = 2000;

// The moment counts from the list's first drawing: one drawn again later (a change the
// server announced) would otherwise hide the list anew, and, unlike the list it
// replaces, replace it under a reader's press.
export function holdUntilLive(nav: HTMLElement, document: string): void {
  const entry = knownOf(document);
  if (knowsBoth(entry)) return;
  entry.unseenUntil ??= performance.now() + unseenAtMostMs;
  const left = entry.unseenUntil - performance.now();
  if (left <= 0) return;
  nav.dataset["live"] = "pending";
  setTimeout(() => delete nav.dataset["live"], left);
}

function fill(document: string): void {
  const live = knowsBoth(knownOf(document));
  for (const nav of window.document.querySelectorAll<HTMLElement>(`.book-nav[data-document="${CSS.escape(document)}"]`)) {
    if (live) delete nav.dataset["live"];
    for (const [section, rows] of [["questions", questionItems(document)], ["conversations", conversationItems(document)]] as const) {
      const list = nav.querySelector(`[data-nav-section="${section}"] > .nav-list`);
      if (list !== null) replaceRows(list, rows);
    }
    const threads = knownOf(document).threads ?? [];
    for (const row of nav.querySelectorAll<HTMLElement>(".nav-favorite-thread[data-favorite-row]")) {
      const thread = threads.find((one) => `#${one.id}` === row.dataset["favoriteRow"]);
      if (thread !== undefined) row.textContent = threadName(thread);
    }
  }
}

function loadQuestions(document: string): void {
  const entry = knownOf(document);
  entry.asking ??= new Latest();
  const latest = entry.asking.begin();
  call("questions.open", { document }).then(
    (answer) => {
      if (!latest()) return;
      entry.questions = answer.blocks;
      fill(document);
    },
    () => undefined,
  );
}

// A favourite conversation's name while the threads are not known yet: the name the
// list drew last, else its number.
export function knownThreadName(document: string, thread: string): string | undefined {
  const found = knownOf(document).threads?.find((one) => one.id === thread);
  return found === undefined ? undefined : threadName(found);
}

// The two sections for the navigation of `document` (each a folding group with its
// heading), filled now with what is known and later in place.
export function liveSections(
  document: string,
  book: BookOutline,
  foldable: (key: string, summary: HTMLElement, body: HTMLElement, open: boolean) => HTMLElement,
): { questions: HTMLElement; conversations: HTMLElement } {
  titles = new Map(book.pages.map((page) => [page.id, page.title]));
  const entry = knownOf(document);
  if (entry.questions === undefined && entry.asking === undefined) loadQuestions(document);
  const group = (key: string, title: string, items: HTMLElement[]): HTMLElement =>
    foldable(key, el("span", { class: "nav-folder" }, title), el("ul", { class: "nav-list" }, ...items), true);
  return {
    questions: group("questions", "Questions", questionItems(document)),
    conversations: group("conversations", "Conversations", conversationItems(document)),
  };
}

// The threads of `document` as the conversations hold them now.
export function navThreadsChanged(document: string, threads: Iterable<Thread>): void {
  knownOf(document).threads = [...threads];
  fill(document);
}

// The questions of a document whose outline shows them may have changed.
on(questionsEventKinds, (event) => {
  const document = event.document_id;
  if (document == null || !known.has(document)) return;
  loadQuestions(document);
});
