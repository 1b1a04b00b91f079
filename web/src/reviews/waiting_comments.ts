// The line comments of a branch review that wait for the review to be sent (added with
// "Add to review"; the submit bar's Send sends them into the review's conversation):
// listed above the bar with their lines as they stand now and their text, each with
// "Discard", which takes it back (`comment.discard`) before anything reaches the agent.
import { call, wholeEntries } from "../api";
import { el } from "../dom";
import { button, note, showNote } from "../controls";
import { confirmStep } from "../views/page_steps";
import { contextPage, type Thread } from "../comments/threads";
import { placeNow } from "./mark_places";
import type { ReviewScope as Scope } from "../generated/records";
import "./waiting_comments.css";

export interface WaitingAt {
  document: string;
  page: string;
  reload: () => Promise<void>;
  // The review as drawn: where the comments' lines stand now.
  scope: Scope;
}

// The page's own pending comments, in the order they were written; asked before the
// review is drawn, so a redraw never shows the list empty for a round trip.
export async function waitingComments(at: { document: string; page: string }): Promise<Thread[]> {
  const view = await call("document.get", { target: at.document });
  return wholeEntries(view.comments).filter(
    (thread) => thread.status === "pending" && (thread.context ?? []).some((entry) => contextPage(entry) === at.page),
  );
}

// The lines as the review places them after the commits since, else as written.
function linesOf(thread: Thread, scope: Scope): string {
  const now = placeNow(scope, [thread], thread.id);
  if (now !== undefined) return now;
  const ref = thread.refs?.[0];
  const anchor = ref?.anchor.type === "source" ? ref.anchor : undefined;
  const file = ref?.file;
  // The path within its project, as the diff names its files.
  const path = file == null ? "" : file.path.startsWith(`${file.root}/`) ? file.path.slice(file.root.length + 1) : file.path;
  if (anchor === undefined) return path;
  const lines = anchor.start_line === anchor.end_line ? `${anchor.start_line}` : `${anchor.start_line}-${anchor.end_line}`;
  return path === "" ? `Lines ${lines}` : `${path}:${lines}`;
}

function waitingItem(thread: Thread, at: WaitingAt): HTMLElement {
  const status = note({ class: "review-waiting-status" });
  const discard = button("Discard", { class: "review-discard", title: "Take this comment back; the agent never sees it" });
  discard.addEventListener("click", () => {
    void confirmStep("Discard this comment? It has not been sent.", "Discard").then(async (yes) => {
      if (!yes) return;
      discard.disabled = true;
      try {
        await call("comment.discard", { comment: thread.id });
        await at.reload();
      } catch (error) {
        discard.disabled = false;
        showNote(status, (error as Error).message, false);
      }
    });
  });
  return el(
    "li",
    { class: "review-waiting-item", "data-comment": thread.id },
    el("span", { class: "review-waiting-lines" }, linesOf(thread, at.scope)),
    el("p", { class: "review-waiting-body" }, thread.body),
    el("span", { class: "review-waiting-line" }, "Your message waits for Send"),
    discard,
    status,
  );
}

// The list; none while no comment waits.
export function waitingSection(threads: Thread[], at: WaitingAt): HTMLElement | null {
  if (threads.length === 0) return null;
  return el(
    "section",
    { class: "review-waiting", "aria-label": "Comments waiting to be sent" },
    el("h3", { class: "review-waiting-head" }, `Waiting to be sent (${threads.length})`),
    el("ul", { class: "review-waiting-list" }, ...threads.map((thread) => waitingItem(thread, at))),
  );
}
