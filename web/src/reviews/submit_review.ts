// The submit bar of a branch review: a verdict, a summary, and "Submit", which sends
// the page's comments waiting to be sent into the review's conversation for the agent
// (`review.submit_page`); and "Hand back", which tells the agents the human has gone
// through their work (`review.submit`, the summary as its note).
import { call } from "../api";
import { el } from "../dom";

export interface SubmitAt {
  document: string;
  page: string;
  reload: () => Promise<void>;
}

export function submitBar(review: SubmitAt): HTMLElement {
  const verdict = el(
    "select",
    { class: "review-verdict", "aria-label": "Verdict" },
    el("option", { value: "" }, "No verdict"),
    el("option", { value: "comment" }, "Comment"),
    el("option", { value: "approve" }, "Approve"),
    el("option", { value: "request_changes" }, "Request changes"),
  );
  const summary = el("textarea", { class: "review-summary", rows: "2", placeholder: "Summary", "aria-label": "Summary" });
  const status = el("div", { class: "review-submit-status", role: "status" });
  const submit = el("button", { type: "button", class: "review-submit" }, "Submit");
  const handBack = el("button", { type: "button", class: "review-hand-back" }, "Hand back");
  const failed = (error: unknown): void => {
    status.textContent = (error as Error).message;
  };
  submit.addEventListener("click", () => {
    const params: Record<string, unknown> = { document: review.document, page: review.page, summary: summary.value };
    if (verdict.value !== "") params["verdict"] = verdict.value;
    call<{ id: string; hint?: string }>("review.submit_page", params)
      .then((answer) => {
        summary.value = "";
        status.textContent = answer.hint ?? `Sent in ${answer.id}`;
        return review.reload();
      })
      .catch(failed);
  });
  handBack.addEventListener("click", () => {
    const params: Record<string, unknown> = {};
    if (summary.value.trim() !== "") params["note"] = summary.value;
    call<{ open_comments: number }>("review.submit", params)
      .then((answer) => {
        status.textContent = `Handed back; ${answer.open_comments} open`;
      })
      .catch(failed);
  });
  return el("div", { class: "review-submit-bar" }, verdict, summary, el("div", { class: "review-submit-actions" }, submit, handBack), status);
}
