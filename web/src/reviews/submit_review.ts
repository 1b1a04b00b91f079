// The submit bar of a branch review: a verdict, a summary, and "Send", which sends
// the page's comments waiting for it into the review's conversation for the agent
// (`review.submit_page`); and "Hand back", which tells the agents the human has gone
// through their work (`review.submit`, the summary as its note).
import { call, type ParamsOf } from "../api";
import { el } from "../dom";
import { button, note, select, showNote, textArea } from "../controls";
import { threadName } from "../comments/thread_names";

export interface Said {
  text: string;
  ok: boolean;
}

export interface SubmitAt {
  document: string;
  page: string;
  reload: () => Promise<void>;
  // What the last submission answered: the bar is drawn anew with the review, and
  // keeps saying it.
  said: Said | undefined;
  remember: (said: Said) => void;
}

export function submitBar(review: SubmitAt): HTMLElement {
  const verdict = select(
    [
      { value: "", label: "No verdict" },
      { value: "comment", label: "Comment" },
      { value: "approve", label: "Approve" },
      { value: "request_changes", label: "Request changes" },
    ],
    { class: "review-verdict", id: "review-verdict", "aria-label": "Verdict" },
  );
  const summary = textArea({ class: "review-summary", id: "review-summary", rows: "3", placeholder: "What the agent should know about the whole change", "aria-label": "Summary" });
  const status = note({ class: "review-submit-status" });
  // Named as the held comments' line names it: "Your message waits for Send".
  const submit = button("Send", { class: "review-submit", title: "Send the comments added to the review, with the summary and the verdict, to the agent" }, "primary");
  const handBack = button("Hand back", { class: "review-hand-back", title: "Tell the agents you have gone through their work" });
  const say = (text: string, ok: boolean): void => {
    review.remember({ text, ok });
    showNote(status, text, ok);
  };
  if (review.said !== undefined) showNote(status, review.said.text, review.said.ok);
  const failed = (error: unknown): void => say((error as Error).message, false);
  submit.addEventListener("click", () => {
    const params: ParamsOf<"review.submit_page"> = { document: review.document, page: review.page, summary: summary.value };
    if (verdict.value !== "") params["verdict"] = verdict.value as NonNullable<ParamsOf<"review.submit_page">["verdict"]>;
    call("review.submit_page", params)
      .then((answer) => {
        summary.value = "";
        say(answer.hint != null && answer.hint !== "" ? answer.hint : `Sent in ${threadName(answer)}`, true);
        return review.reload();
      })
      .catch(failed);
  });
  handBack.addEventListener("click", () => {
    const params: ParamsOf<"review.submit"> = {};
    if (summary.value.trim() !== "") params.note = summary.value;
    call("review.submit", params)
      .then((answer) => say(`Handed back; ${answer.open_comments} open`, true))
      .catch(failed);
  });
  return el(
    "section",
    { class: "review-submit-bar", "aria-labelledby": "review-submit-title" },
    el("h3", { class: "review-submit-title", id: "review-submit-title" }, "Finish your review"),
    el("label", { class: "review-field-label", for: "review-summary" }, "Summary"),
    summary,
    el(
      "div",
      { class: "review-submit-actions" },
      el("label", { class: "review-field-label", for: "review-verdict" }, "Verdict"),
      verdict,
      el("span", { class: "review-submit-gap" }),
      handBack,
      submit,
    ),
    status,
  );
}
