// The marks of a review's conversations: each a button with the first words of the
// message whose reference stands there and what its place adds (mark_places.ts says
// where each stands). Marks of one conversation tell its messages apart by their words.
import { el } from "../dom";
import { openConversationAt } from "../comments/conversations";
import { messageFirstWords, threadNameNode } from "../comments/thread_names";
import type { Mark } from "./mark_places";

// A message's mark: its words (its conversation's name until the conversations are
// known) and what the part adds. A click or Enter opens the conversation at that message.
export function markNode(documentId: string, mark: Mark): HTMLButtonElement {
  const outdated = mark.place.outdated === true;
  const node = el(
    "button",
    {
      type: "button",
      class: `review-thread${outdated ? " review-thread-outdated" : ""}`,
      "data-comment": mark.place.comment,
      "data-start": String(mark.start),
      "data-end": String(mark.end),
      "data-side": mark.side,
      ...(mark.place.message == null ? {} : { "data-message": mark.place.message }),
      title: "Open the conversation at this message",
    },
    mark.message === undefined ? threadNameNode(documentId, mark.place.comment) : el("span", { class: "review-thread-says" }, messageFirstWords(mark.message)),
  );
  if (mark.note !== "") node.append(mark.note);
  node.addEventListener("click", (event) => {
    event.stopPropagation();
    openConversationAt(documentId, mark.place.comment, mark.place.message ?? undefined);
  });
  return node;
}

// The marks of a file that stand on no line the part draws, above its lines.
export function listedMarks(documentId: string, marks: Mark[]): HTMLElement | undefined {
  if (marks.length === 0) return undefined;
  return el("div", { class: "review-file-marks" }, ...marks.map((mark) => markNode(documentId, mark)));
}
