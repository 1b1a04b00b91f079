// What a pull request review holds of GitHub, drawn beside the review: GitHub's own
// review threads beside their lines, and the human's pending GitHub review: each
// message of the review's conversation that stands on lines offers "Send to my pending
// review" with a preview of what GitHub gets (the markdown, what was rewritten on the
// way, the code excerpts GitHub shows, the lines a suggestion replaces), and each
// comment already there offers "Take back".
import { call } from "../api";
import { el } from "../dom";
import type { GithubDraft, GithubPreview, GithubThread, ReviewScope, ReviewThread } from "../generated/records";
import "./pending_review.css";

// The review's threads, GitHub's side of it and GitHub's own threads are the review
// record's.
type Draft = GithubDraft;
type Place = ReviewThread;
export type GithubScope = Pick<ReviewScope, "threads" | "pull">;

function githubThreads(scope: GithubScope): GithubThread[] {
  return scope.pull?.github_threads ?? [];
}

export interface ReviewAt {
  document: string;
  page: string;
  reload: () => Promise<void>;
}

function linesLabel(place: { path: string; start: number; end: number }): string {
  if (place.start === 0) return place.path;
  return place.start === place.end ? `${place.path}:${place.start}` : `${place.path}:${place.start}-${place.end}`;
}

export function failureNode(error: unknown): HTMLElement {
  return el("div", { class: "review-error", role: "alert" }, (error as Error).message);
}

// What GitHub would get, as `review.github_preview` answers it.
export function previewNode(preview: GithubPreview): HTMLElement {
  const node = el("div", { class: "github-preview" }, el("pre", { class: "github-markdown" }, preview.markdown));
  if (preview.notes.length > 0) node.append(el("ul", { class: "github-notes" }, ...preview.notes.map((note) => el("li", {}, note))));
  for (const excerpt of preview.excerpts) {
    node.append(el("div", { class: "github-excerpt" }, el("div", {}, excerpt.url), el("pre", {}, excerpt.lines.join("\n"))));
  }
  if (preview.replaced.length > 0) {
    node.append(el("div", { class: "github-replaced" }, "Replaces:", el("pre", {}, preview.replaced.join("\n"))));
  }
  return node;
}

// The form the human has open: the review is drawn again whenever anything about it
// changes (GitHub's answer, an agent's message), and the open form with what was typed
// must survive that, as the other editors of the pages do.
interface OpenForm {
  document: string;
  page: string;
  message: string;
  text: string;
}

let openForm: OpenForm | undefined;

// The form under one message: the text for GitHub, Preview and Send.
function sendForm(review: ReviewAt, message: string, row: HTMLElement, kept?: OpenForm): void {
  row.querySelector(".github-send-form")?.remove();
  const text = el("textarea", { class: "ui-field github-body", rows: "3", placeholder: "What GitHub gets" });
  const form: OpenForm = kept ?? { document: review.document, page: review.page, message, text: "" };
  text.value = form.text;
  openForm = form;
  text.addEventListener("input", () => {
    form.text = text.value;
  });
  const shown = el("div", { class: "github-preview-slot" });
  const preview = el("button", { type: "button", class: "ui-button github-preview-button" }, "Preview");
  const send = el("button", { type: "button", class: "ui-button github-send-button" }, "Send");
  preview.addEventListener("click", () => {
    call("review.github_preview", { document: review.document, page: review.page, message, body: text.value })
      .then((answer) => shown.replaceChildren(previewNode(answer)))
      .catch((error: unknown) => shown.replaceChildren(failureNode(error)));
  });
  send.addEventListener("click", () => {
    call("review.github_draft", { document: review.document, page: review.page, message, body: text.value })
      .then(() => {
        if (openForm === form) openForm = undefined;
        return review.reload();
      })
      .catch((error: unknown) => shown.replaceChildren(failureNode(error)));
  });
  row.append(el("div", { class: "github-send-form" }, text, el("div", { class: "github-actions" }, preview, send), shown));
  if (kept === undefined) {
    text.focus();
  } else {
    // The review is put on screen right after it is drawn; the field takes back the focus
    // the redraw took from it, unless the human has moved on to another control.
    queueMicrotask(() => {
      const elsewhere = document.activeElement !== null && document.activeElement !== document.body;
      if (text.isConnected && !elsewhere) text.focus();
    });
  }
}

function messageRow(review: ReviewAt, place: Place): HTMLElement {
  const message = place.message ?? place.comment;
  const row = el("li", { class: "github-message", "data-message": message }, el("span", {}, `${message} · ${linesLabel(place)}`));
  const open = el("button", { type: "button", class: "ui-button github-send" }, "Send to my pending review");
  open.addEventListener("click", () => sendForm(review, message, row));
  row.append(open);
  const kept = openForm;
  if (kept !== undefined && kept.document === review.document && kept.page === review.page && kept.message === message) {
    sendForm(review, message, row, kept);
  }
  return row;
}

function draftRow(review: ReviewAt, draft: Draft): HTMLElement {
  const row = el(
    "li",
    { class: "github-draft", "data-message": draft.message },
    el("a", { href: draft.url, target: "_blank", rel: "noopener noreferrer" }, `${draft.message} · ${linesLabel(draft)}${draft.on_file === true ? " (on the file)" : ""}`),
  );
  const back = el("button", { type: "button", class: "ui-button github-take-back" }, "Take back");
  back.addEventListener("click", () => {
    call("review.github_remove", { document: review.document, page: review.page, message: draft.message })
      .then(() => review.reload())
      .catch((error: unknown) => row.append(failureNode(error)));
  });
  row.append(back);
  return row;
}

// The pending review's section of a pull request review; none for a branch review.
export function pendingReviewSection(scope: GithubScope, review: ReviewAt): HTMLElement | undefined {
  const pull = scope.pull;
  if (pull == null) return undefined;
  const drafts = pull.drafts ?? [];
  const sent = new Set(drafts.map((draft) => draft.message));
  const seen = new Set<string>();
  const places = (scope.threads ?? []).filter((place) => {
    const message = place.message ?? place.comment;
    if (sent.has(message) || seen.has(message)) return false;
    seen.add(message);
    return true;
  });
  const section = el("section", { class: "github-pending", "aria-label": "My pending GitHub review" }, el("h3", {}, "My pending GitHub review"));
  if (drafts.length > 0) section.append(el("ul", { class: "github-drafts" }, ...drafts.map((draft) => draftRow(review, draft))));
  if (places.length > 0 && pull.done == null) {
    section.append(el("ul", { class: "github-messages" }, ...places.map((place) => messageRow(review, place))));
  }
  if (drafts.length === 0 && places.length === 0) section.append(el("div", { class: "github-empty" }, "Nothing on lines to send yet."));
  return section;
}

// The GitHub thread a comment on these lines may answer in: one on the same side of
// the file whose lines meet them, neither outdated nor on the file as a whole.
export function githubThreadOn(
  scope: GithubScope,
  lines: { path: string; side: "new" | "old"; first: number; last: number },
): { id: string; author: string } | undefined {
  const thread = githubThreads(scope).find(
    (item) =>
      item.path === lines.path &&
      item.side === lines.side &&
      item.on_file !== true &&
      item.outdated !== true &&
      item.end > 0 &&
      Math.max(item.start, 1) <= lines.last &&
      item.end >= lines.first,
  );
  const first = thread?.comments[0];
  return thread === undefined || first === undefined ? undefined : { id: thread.id, author: first.author };
}

// GitHub's threads beside the rows of their last lines (file threads at the file's head).
export function placeGithubThreads(root: HTMLElement, scope: GithubScope): void {
  for (const thread of githubThreads(scope)) {
    const first = thread.comments[0];
    if (first === undefined) continue;
    const node = el(
      "div",
      { class: `github-thread${thread.resolved === true ? " resolved" : ""}${thread.outdated === true ? " outdated" : ""}`, "data-thread": thread.id },
      el("span", { class: "github-thread-author" }, first.author),
      el("span", { class: "github-thread-body" }, first.body),
      thread.comments.length > 1 ? el("span", { class: "github-thread-more" }, `+${thread.comments.length - 1}`) : "",
    );
    const file = Array.from(root.querySelectorAll<HTMLElement>(".review-file")).find((item) => item.dataset["path"] === thread.path);
    if (file === undefined) continue;
    const row = Array.from(file.querySelectorAll<HTMLElement>(".review-row")).find(
      (item) => item.dataset["side"] === thread.side && item.dataset["line"] === String(thread.end),
    );
    if (thread.on_file === true || thread.end === 0 || row === undefined) file.querySelector(".review-file-head")?.after(node);
    else row.after(node);
  }
}
