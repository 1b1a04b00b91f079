// On a pull request review, the line composer also writes straight into the human's
// pending GitHub review: "Preview" shows what GitHub would get for the composer's text
// at the chosen lines (`review.github_preview` with the place), "Send to my pending
// review" puts it there (`review.github_comment`, which also keeps it as a reply of the
// review's conversation). The sent comment then stands in the pending review's list,
// where "Take back" removes it. Two switches shape what is sent: "As a diff" writes the
// changed code as a diff instead of a suggestion (`as_diff`), and, when a GitHub thread
// stands on these lines, "Answer in the thread" answers inside it (`thread`) instead of
// opening a thread of its own. A refusal is shown under the buttons and the text stays
// as typed, so the human can mend it and send again.
import type { Anchor } from "../generated/records";
import { call, type ParamsOf } from "../api";
import { el } from "../dom";
import { failureNode, previewNode } from "./pending_review";
import type { ReviewAt } from "./pending_review";
import "./github_comment_form.css";

// Lines of a file of the review, the way `comment.add` takes them.
export interface LinesPlace {
  file: string;
  anchor: Anchor;
}

// A GitHub thread on the chosen lines, by its id and its first comment's author.
export interface ThreadOnLines {
  id: string;
  author: string;
}

// What the human set in the form: its switches and what the form shows under its
// buttons. The composer keeps it, so the form drawn again with its review (an event
// while the human writes) has them as they were.
export interface GithubFormState {
  asDiff: boolean;
  inThread: boolean;
  shown: HTMLElement;
}

export function githubFormState(): GithubFormState {
  return { asDiff: false, inThread: false, shown: el("div", { class: "github-comment-shown" }) };
}

function switchBox(className: string, label: string, checked: boolean, keep: (checked: boolean) => void): { box: HTMLInputElement; node: HTMLElement } {
  const box = el("input", { type: "checkbox", class: `ui-check ${className}` });
  box.checked = checked;
  box.addEventListener("change", () => keep(box.checked));
  return { box, node: el("label", { class: "github-comment-switch" }, box, ` ${label}`) };
}

export function githubCommentForm(
  review: ReviewAt,
  place: LinesPlace,
  text: HTMLTextAreaElement,
  state: GithubFormState,
  thread?: ThreadOnLines,
): HTMLElement {
  const shown = state.shown;
  const preview = el("button", { type: "button", class: "ui-button github-comment-preview" }, "Preview");
  const send = el("button", { type: "button", class: "ui-button github-comment-send" }, "Send to my pending review");
  const asDiff = switchBox("github-comment-as-diff", "As a diff, not a suggestion", state.asDiff, (on) => (state.asDiff = on));
  const inThread =
    thread === undefined
      ? undefined
      : switchBox("github-comment-in-thread", `Answer in ${thread.author}'s thread`, state.inThread, (on) => (state.inThread = on));
  const params = (): ParamsOf<"review.github_comment"> => ({
    document: review.document,
    page: review.page,
    place,
    body: text.value,
    as_diff: asDiff.box.checked,
    ...(thread !== undefined && inThread?.box.checked === true ? { thread: thread.id } : {}),
  });
  preview.addEventListener("click", () => {
    call("review.github_preview", params())
      .then((answer) => shown.replaceChildren(previewNode(answer)))
      .catch((error: unknown) => shown.replaceChildren(failureNode(error)));
  });
  send.addEventListener("click", () => {
    // One comment per click: a second click while GitHub answers would post it twice.
    send.disabled = true;
    call("review.github_comment", params())
      .then(() => review.reload())
      .catch((error: unknown) => {
        send.disabled = false;
        shown.replaceChildren(failureNode(error));
      });
  });
  return el(
    "div",
    { class: "github-comment-form", role: "group", "aria-label": "For my pending GitHub review" },
    el("div", { class: "github-comment-switches" }, asDiff.node, inThread?.node ?? null),
    el("div", { class: "github-comment-actions" }, preview, send),
    shown,
  );
}
