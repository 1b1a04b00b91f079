// The review below a review page (front matter `Review: branch` or `Review: pull`):
// the header (branch → base, commits, Mark read; for a pull request its link, newer
// commits on GitHub, the no-git warning, Done and Reopen), the changed files with
// their hunks under their scopes, toggles for what changed since the last reading and
// what is not committed, and the conversations standing beside their lines. Selecting
// lines (click a line number, shift-click the last) comments on them; on a pull request
// review the comment can go straight into the human's pending GitHub review. The review is
// fetched again when the server says it changed (`review_changed`) or a conversation of
// the document changed.
import { call } from "../api";
import type { PageView, PropertyEntry } from "../generated/records";
import { on } from "../events";
import type { EventOf } from "../events";
import { el } from "../dom";
import { Latest } from "../latest";
import { showNote } from "../controls";
import { grammarName, highlightCode } from "../highlight";
import { githubCommentForm, githubFormState } from "./github_comment_form";
import type { GithubFormState, LinesPlace } from "./github_comment_form";
import { githubThreadOn, pendingReviewSection, placeGithubThreads } from "./pending_review";
import { drawFileList, markKeptPlace, markNamedPlaces, reviewShown } from "./review_places";
import { submitBar } from "./submit_review";
import { waitingComments, waitingSection } from "./waiting_comments";
import type { Thread } from "../comments/threads";
import { fileMarks } from "./mark_places";
import type { Mark, Part } from "./mark_places";
import { listedMarks, markNode } from "./review_marks";
import { keepMarksReadable } from "./mark_room";
import type { Said } from "./submit_review";
import type { DiffFile, DiffRow as Row, ReviewScope as Scope } from "../generated/records";
import "./reviews.css";

interface Mounted {
  document: string;
  page: string;
  slot: HTMLElement;
  part: Part;
  load: () => Promise<void>;
  fetches: Latest;
  said?: Said;
}

let mounted: Mounted | undefined;

// Which review a mount shows: the same one mounted again is the same review.
const reviewKey = (state: Mounted): string => JSON.stringify([state.document, state.page]);

function propertyValue(properties: PropertyEntry[] | undefined, name: string): string | undefined {
  const found = properties?.find((property) => property.name.toLowerCase() === name.toLowerCase());
  if (found === undefined) return undefined;
  const value: unknown = Array.isArray(found.value) ? (found.value as unknown[])[0] : found.value;
  return typeof value === "string" ? value.trim() : undefined;
}

export function isReviewPage(page: PageView): boolean {
  const kind = propertyValue(page.properties, "Review")?.toLowerCase();
  return kind === "branch" || kind === "pull";
}

function button(label: string, act: () => void, name: string): HTMLButtonElement {
  const node = el("button", { type: "button", class: "ui-button review-step", "data-step": name }, label);
  node.addEventListener("click", act);
  return node;
}

// "2 commits", which opens to the commits themselves: short id and subject.
function commitList(scope: Scope): HTMLElement {
  const count = `${scope.commits.length} commit${scope.commits.length === 1 ? "" : "s"}`;
  if (scope.commits.length === 0) return el("span", { class: "review-commits" }, count);
  return el(
    "details",
    { class: "review-commits" },
    el("summary", {}, count),
    el(
      "ol",
      { class: "review-commit-list" },
      ...scope.commits.map((commit) =>
        el("li", { class: "review-commit" }, el("code", { class: "review-commit-sha" }, commit.sha.slice(0, 7)), " ", el("span", { class: "review-commit-subject" }, commit.subject)),
      ),
    ),
  );
}

function header(scope: Scope, state: Mounted): HTMLElement {
  const read = button("Mark read", () => void call("review.read", { document: state.document, page: state.page }).then(state.load), "read");
  const head = el(
    "div",
    { class: "review-header" },
    el("span", { class: "review-branch" }, `${scope.branch.name} → ${scope.base.name}`),
    commitList(scope),
    read,
  );
  const pull = scope.pull;
  if (pull != null) {
    head.append(el("a", { class: "review-pull", href: pull.url, target: "_blank", rel: "noopener noreferrer" }, `#${pull.number}`));
    if (pull.behind != null) head.append(el("span", { class: "review-behind", role: "status" }, "GitHub has newer commits"));
    if (pull.no_git === true) {
      head.append(el("span", { class: "review-no-git", role: "alert" }, "No git program: new commits of the pull request cannot be fetched"));
    }
    const done = pull.done != null;
    head.append(
      button(done ? "Reopen" : "Done", () => void call("review.done", { document: state.document, page: state.page, done: !done }).then(state.load), done ? "reopen" : "done"),
    );
  }
  return head;
}

function toggles(scope: Scope, state: Mounted): HTMLElement {
  const bar = el("div", { class: "review-parts", role: "tablist" });
  const choose = (part: Part, label: string, enabled: boolean): void => {
    const tab = el("button", { type: "button", role: "tab", class: "ui-button review-part", "data-part": part, "aria-selected": String(state.part === part) }, label);
    tab.disabled = !enabled;
    tab.addEventListener("click", () => {
      state.part = part;
      void state.load();
    });
    bar.append(tab);
  };
  choose("commits", "All changes", true);
  choose("since", "Since last read", scope.since != null);
  choose("worktree", "Not committed", (scope.uncommitted?.length ?? 0) > 0);
  if (state.part === "since" && scope.since?.rewritten === true) {
    bar.append(el("span", { class: "review-rewritten", role: "status" }, "The branch was rewritten since the last reading"));
  }
  return bar;
}

function filesOf(scope: Scope, part: Part): DiffFile[] {
  if (part === "since") return scope.since?.files ?? [];
  if (part === "worktree") return scope.uncommitted ?? [];
  return scope.files;
}

// The commit a side of a part shows: the new side the branch's (lines of the worktree
// name none), the old side the merge base, the commit last read or the branch's.
function commitOf(scope: Scope, part: Part, side: "new" | "old"): string | undefined {
  if (side === "new") return part === "worktree" ? undefined : scope.branch.sha;
  if (part === "since") return scope.since?.from ?? scope.merge_base;
  return part === "worktree" ? scope.branch.sha : scope.merge_base;
}

interface Selection {
  file: DiffFile;
  side: "new" | "old";
  first: number;
  last: number;
  // The line the human clicked first, from which a Shift-click extends.
  from: number;
}

// The chosen lines as a file and an anchor, at the commit whose lines they are.
function placeOf(scope: Scope, part: Part, chosen: Selection): LinesPlace {
  const commit = commitOf(scope, part, chosen.side);
  const anchor: LinesPlace["anchor"] = {
    type: "source",
    start_line: chosen.first,
    end_line: chosen.last,
    side: chosen.side,
    ...(commit === undefined ? {} : { commit }),
  };
  return { file: `${scope.root}/${chosen.file.path}`, anchor };
}

interface Composing extends Selection {
  document: string;
  page: string;
  text: HTMLTextAreaElement;
  github: GithubFormState;
}

// The open line composer: drawn again with its text and its GitHub form's switches and
// preview whenever its review is drawn again (fetched anew, or the whole page drawn
// anew), so a refresh while the human types loses nothing.
let composing: Composing | undefined;

function composer(scope: Scope, state: Mounted, chosen: Selection, after: HTMLElement, kept?: Composing): void {
  document.querySelector(".review-composer")?.remove();
  const text = kept?.text ?? el("textarea", { class: "ui-field review-comment-text", "aria-label": "Comment on the lines", rows: "3" });
  const github = kept?.github ?? githubFormState();
  composing = { ...chosen, document: state.document, page: state.page, text, github };
  // A composer the human opened while this one's comment was on its way stays open.
  const done = (): Promise<void> => {
    if (composing?.text === text) composing = undefined;
    return (mounted ?? state).load();
  };
  const send = el("button", { type: "button", class: "ui-button review-comment-send" }, "Comment");
  const box = el("div", { class: "review-composer" }, el("div", { class: "review-lines" }, `Lines ${chosen.first}-${chosen.last}`), text, send);
  const place = placeOf(scope, state.part, chosen);
  if (scope.pull != null && scope.pull.done == null) {
    const thread = githubThreadOn(scope, { path: chosen.file.path, side: chosen.side, first: chosen.first, last: chosen.last });
    box.append(githubCommentForm({ document: state.document, page: state.page, reload: done }, place, text, github, thread));
  }
  const post = (pending: boolean): void => {
    const body = text.value.trim();
    if (body === "") return;
    void call("comment.add", {
      document: state.document,
      page: state.page,
      body,
      author: "user",
      ...(pending ? { pending: true } : {}),
      ...place,
    }).then(() => {
      box.remove();
      return done();
    }, (error: unknown) => box.append(el("div", { class: "review-error", role: "alert" }, (error as Error).message)));
  };
  send.addEventListener("click", () => post(false));
  // A branch review's comment may wait for the review instead, and go with Send: the
  // two buttons say which reaches the agent now.
  if (scope.pull == null) {
    send.title = "Send this comment to the agent now";
    const later = el(
      "button",
      { type: "button", class: "ui-button review-comment-later", title: "Keep this comment with the review until you press Send" },
      "Add to review",
    );
    later.addEventListener("click", () => post(true));
    send.after(later);
    later.after(el("p", { class: "review-comment-choice" }, "Comment reaches the agent now; Add to review keeps it until you press Send."));
  }
  after.after(box);
  if (kept === undefined) {
    // The whole composer comes into view, its buttons too: the field's focus alone
    // scrolls only the field in, and a line near the window's foot left "Comment" and
    // "Add to review" below it.
    text.focus({ preventScroll: true });
    box.scrollIntoView({ block: "nearest" });
  }
}

// The composer that was open before the review was drawn again, at the same lines when
// they are still shown.
function reopenComposer(scope: Scope, state: Mounted, focused: boolean): void {
  const was = composing;
  if (was === undefined || was.document !== state.document || was.page !== state.page) return;
  composing = undefined;
  const file = filesOf(scope, state.part).find((item) => item.path === was.file.path);
  const row = Array.from(state.slot.querySelectorAll<HTMLElement>(".review-row")).find(
    (item) => item.dataset["path"] === was.file.path && item.dataset["side"] === was.side && item.dataset["line"] === String(was.last),
  );
  if (file === undefined || row === undefined) return;
  composer(scope, state, { file, side: was.side, first: was.first, last: was.last, from: was.from }, row, was);
  if (focused) was.text.focus();
}

// The grammar of a file's lines, by its name's extension.
function languageOfPath(path: string): string | undefined {
  const name = path.split("/").pop() ?? "";
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? undefined : grammarName(name.slice(dot + 1));
}

// What happened to a file, in a word: git's letter is no word a reader knows.
const statusWords: Record<string, string> = {
  a: "added",
  m: "modified",
  d: "deleted",
  r: "renamed",
  c: "copied",
  t: "type changed",
  u: "unmerged",
  "?": "untracked",
};

function statusWord(status: string): string {
  return statusWords[status.toLowerCase()] ?? status;
}

// `documentId`: the review's document, whose conversations the marks name; `marks`: the
// file's marks that stand on its drawn lines.
function rowNode(
  documentId: string,
  row: Row,
  file: DiffFile,
  marks: Mark[],
  select: (row: Row, side: "new" | "old", extend: boolean, node: HTMLElement) => void,
): HTMLElement {
  const mark = row.kind === "add" ? "+" : row.kind === "del" ? "-" : " ";
  const side: "new" | "old" = row.new == null ? "old" : "new";
  const line = side === "new" ? row.new : row.old;
  const number = el("button", { type: "button", class: "ui-button review-line-number", "aria-label": `Line ${line ?? ""}` }, String(line ?? ""));
  // A removed line has its number on the old side only: its button stands in the old
  // column and the new column stays empty.
  const text = el("code", { class: "review-text" }, row.text);
  const language = languageOfPath(file.path);
  if (language !== undefined) {
    text.classList.add(`language-${language}`);
    void highlightCode(text);
  }
  const node = el(
    "div",
    { class: `review-row review-row-${row.kind}`, "data-side": side, "data-line": String(line ?? ""), "data-path": file.path },
    side === "old" ? number : el("span", { class: "review-old" }, row.old == null ? "" : String(row.old)),
    side === "old" ? el("span", { class: "review-new" }) : number,
    el("span", { class: "review-mark" }, mark),
    text,
  );
  number.addEventListener("click", (event) => select(row, side, event.shiftKey, node));
  // A mark stands on a line of its side: a line both sides keep has a number on each.
  const lineOn = (mark: Mark): number | null | undefined => (mark.side === "new" ? row.new : row.old);
  const here = marks.filter((mark) => {
    const at = lineOn(mark);
    return at != null && mark.start <= at && at <= mark.end;
  });
  if (here.length > 0) node.classList.add("review-row-commented");
  // Each conversation by its name, as the panel lists it, on the last of its lines; the
  // marks of one line in one group, which takes the row's last column (or the room
  // under the line) as a whole: a second mark of the line never falls into the row's
  // next grid line, the numbers' narrow column.
  const ending = here.filter((mark) => lineOn(mark) === mark.end);
  if (ending.length > 0) node.append(el("span", { class: "review-line-marks" }, ...ending.map((mark) => markNode(documentId, mark))));
  return node;
}

function fileNode(scope: Scope, state: Mounted, file: DiffFile, threads: Thread[]): HTMLElement {
  const marks: string[] = [];
  if (file.binary === true) marks.push("binary");
  if (file.large === true) marks.push("large");
  if (file.generated === true) marks.push("generated");
  const summary = el(
    "summary",
    { class: "review-file-head" },
    el("span", { class: "review-status", "data-status": file.status.toLowerCase() }, statusWord(file.status)),
    el("span", { class: "review-path" }, file.old_path != null ? `${file.old_path} → ${file.path}` : file.path),
    el("span", { class: "review-counts" }, `+${file.add} −${file.del}`),
    ...marks.map((mark) => el("span", { class: "review-file-mark" }, mark)),
  );
  const details = el("details", { class: "review-file", "data-path": file.path }, summary);
  details.open = file.generated !== true && file.large !== true;
  const placed = fileMarks(scope, state.part, file, threads);
  const listed = listedMarks(state.document, placed.listed);
  if (listed !== undefined) details.append(listed);
  const select = (row: Row, side: "new" | "old", extend: boolean, node: HTMLElement): void => {
    const line = side === "new" ? row.new : row.old;
    if (line == null) return;
    // A Shift-click extends from the line the open composer started at. That line is
    // kept with the composer, which outlives the review being drawn again: an event
    // that redraws the review between the two clicks must not lose the first one.
    const open = composing;
    const from =
      extend && open !== undefined && open.document === state.document && open.page === state.page && open.file.path === file.path && open.side === side
        ? open.from
        : line;
    composer(scope, state, { file, side, first: Math.min(from, line), last: Math.max(from, line), from }, node);
  };
  for (const hunk of file.hunks) {
    const body = el("div", { class: "review-hunk" });
    if (hunk.section !== undefined && hunk.section !== "") body.append(el("div", { class: "review-scope" }, hunk.section));
    for (const row of hunk.rows) body.append(rowNode(state.document, row, file, placed.rows, select));
    details.append(body);
  }
  return details;
}

// The mount that shows the review now. A submission writes the page, so the page may
// be drawn anew, with a mount of its own, while the call is still out: its answer and
// the reload after it belong to that mount, not to the one whose bar was clicked.
function showing(state: Mounted): Mounted {
  return mounted !== undefined && mounted.document === state.document && mounted.page === state.page ? mounted : state;
}

function remember(state: Mounted, said: Said): void {
  state.said = said;
  const current = showing(state);
  if (current === state) return;
  current.said = said;
  // Its bar, when drawn already, says it too; one drawn later takes it from `said`.
  const status = current.slot.querySelector<HTMLElement>(".review-submit-status");
  if (status !== null) showNote(status, said.text, said.ok);
}

async function load(state: Mounted): Promise<void> {
  // Events come in bursts and answers may overtake each other: only the answer to the
  // latest fetch is drawn, never an older one over it.
  const latest = state.fetches.begin();
  // Says a newer drawing is on its way (the tests wait for the review to settle).
  state.slot.dataset["fetching"] = "true";
  let scope: Scope;
  let waiting: Thread[] = [];
  // The review's conversations, for the lines their messages name; a review without
  // them still shows.
  const conversations = call("comment.list", { document: state.document, page: state.page, include_resolved: true }).catch(() => [] as Thread[]);
  try {
    scope = await call("review.diff", { document: state.document, page: state.page });
    if (scope.pull == null) waiting = await waitingComments(state);
  } catch (error) {
    if (latest()) {
      delete state.slot.dataset["fetching"];
      state.slot.replaceChildren(el("div", { class: "review-error", role: "alert" }, (error as Error).message));
    }
    return;
  }
  const threads = await conversations;
  if (mounted !== state || !latest()) return;
  delete state.slot.dataset["fetching"];
  const files = filesOf(scope, state.part);
  const focused = composing !== undefined && document.activeElement === composing.text;
  // A file the reader went to (its summary holds the focus) keeps the focus in the review drawn again.
  const active = document.activeElement;
  const focusedFile =
    active instanceof HTMLElement && active.tagName === "SUMMARY" && state.slot.contains(active)
      ? active.closest<HTMLElement>("details.review-file")?.dataset["path"]
      : undefined;
  state.slot.replaceChildren(
    header(scope, state),
    toggles(scope, state),
    drawFileList(state.slot, files.map((file) => file.path)),
    // The messages waiting for Send stand on their lines too, named as in the list.
    el("div", { class: "review-files" }, ...files.map((file) => fileNode(scope, state, file, [...threads, ...waiting]))),
  );
  const at = {
    document: state.document,
    page: state.page,
    reload: () => showing(state).load(),
    said: state.said,
    remember: (said: Said) => remember(state, said),
  };
  // The verdict and summary come after the files: a review is read first, then finished.
  if (scope.pull == null) {
    const list = waitingSection(waiting, { ...at, scope });
    if (list !== null) state.slot.append(list);
    state.slot.append(submitBar(at));
  }
  const pending = pendingReviewSection(scope, at);
  if (pending !== undefined) state.slot.insertBefore(pending, state.slot.querySelector(":scope > .review-files"));
  placeGithubThreads(state.slot, scope);
  keepMarksReadable(state.slot);
  if (focusedFile !== undefined) {
    const file = Array.from(state.slot.querySelectorAll<HTMLElement>("details.review-file")).find((node) => node.dataset["path"] === focusedFile);
    file?.querySelector<HTMLElement>("summary")?.focus();
  }
  reopenComposer(scope, state, focused);
  markNamedPlaces(state.slot, threads);
  markKeptPlace(state.slot, reviewKey(state));
  state.slot.dataset["state"] = "ready";
}

// Draws the review below a review page; other pages drop what was mounted.
export function mountReview(pageNode: HTMLElement, documentId: string, page: PageView): void {
  if (!isReviewPage(page)) {
    mounted = undefined;
    reviewShown(undefined);
    return;
  }
  const slot = el("section", { class: "review", "aria-label": "Review", "data-state": "loading" });
  pageNode.append(slot);
  // The same page drawn again (a submission writes it) keeps the part shown and what
  // the last submission answered.
  const same = mounted !== undefined && mounted.document === documentId && mounted.page === page.id ? mounted : undefined;
  const state: Mounted = { document: documentId, page: page.id, slot, part: same?.part ?? "commits", load: async () => {}, fetches: new Latest() };
  if (same?.said !== undefined) state.said = same.said;
  // Until its own answer comes, it shows the review as last drawn: drawn empty, the
  // review (its drafts, threads and open composer) would vanish for a round trip.
  if (same !== undefined) slot.append(...Array.from(same.slot.childNodes));
  state.load = () => load(state);
  mounted = state;
  reviewShown(slot, reviewKey(state));
  void state.load();
}

// The review shown loads again when the server says it changed, or a conversation of its document did.
const reviewEventKinds = [
  "review_changed",
  "comment_added",
  "comment_replied",
  "comment_resolved",
  "comment_updated",
  "comment_discarded",
] as const;
function reviewsEvent(event: EventOf<(typeof reviewEventKinds)[number]>): void {
  const state = mounted;
  if (state === undefined || event.document_id !== state.document) return;
  if (event.kind === "review_changed") {
    if (event.page === state.page) void state.load();
  } else void state.load();
}
on(reviewEventKinds, reviewsEvent);
