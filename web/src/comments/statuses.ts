// Where each conversation stands, as the server works it out (`document.get` answers
// `statuses` while the flag `wait_conditions` is on): the status line under each
// thread in its group's colour (the thread carries its group as `data-group`), and the
// groups the panel sorts and counts threads by.
// `statuses_changed` says a document's statuses moved; they are fetched again then,
// with the threads (threads.ts), so both stand at one cursor; none while the flag is
// off, and then no status line shows.
import { el } from "../dom";
import { button as makeButton } from "../controls";
import { listeners } from "./listeners";
import type { Button, ConversationGroup, ConversationStatus } from "../generated/records";
export type { Button, ConversationStatus } from "../generated/records";

export type Statuses = Map<string, ConversationStatus>;

// The groups in the order they are counted: those that need the human first.
export const groupOrder: readonly ConversationGroup[] = ["needs", "quiet", "working", "waiting", "open"];

const groupNames: Record<ConversationGroup, string> = {
  needs: "need you",
  quiet: "quiet",
  working: "working",
  waiting: "waiting",
  open: "open",
};

// Where a thread stands in the panel's order: by its group, those without a status last.
export function groupRank(status: ConversationStatus | undefined): number {
  return status === undefined ? groupOrder.length : groupOrder.indexOf(status.group);
}

// "2 need you · 1 quiet": the groups with threads in them, in group order.
export function groupSummary(statuses: Iterable<ConversationStatus>): string {
  const counts: Partial<Record<ConversationGroup, number>> = {};
  for (const status of statuses) counts[status.group] = (counts[status.group] ?? 0) + 1;
  return countsSummary(counts);
}

// The same from counts per group, as the session list gets them (`status_groups`).
export function countsSummary(counts: Partial<Record<string, number>>): string {
  return groupOrder
    .filter((group) => group !== "open" && (counts[group] ?? 0) > 0)
    .map((group) => `${counts[group] ?? 0} ${groupNames[group]}`)
    .join(" · ");
}

// What a conversation no pushed agent takes says while an agent follows along with
// `zenip wait`: it sees the message there.
export const followingText = "An agent waiting with zenip wait follows along";

// The line under a thread: its label as a badge, a warning mark when it needs the
// human's attention, the sentence, the delegate being started, the next check due, the
// one action it offers and, while the status is about runs, the first of them. None for a
// status without text.
export function statusLine(
  status: ConversationStatus | undefined,
  press?: (button: Button) => Promise<void>,
  run?: () => HTMLElement,
): HTMLElement | null {
  if (status === undefined || status.text === "") return null;
  const following = status.activity === "unattended" && listeners() > 0;
  const line = el("p", { class: "zc-status-line", "data-group": following ? "working" : status.group, "data-state": status.state });
  if (following) line.dataset["following"] = "true";
  if (status.warning === true) {
    line.classList.add("zc-warning");
    line.append(el("span", { class: "zc-warning-mark", "aria-label": "warning" }, "⚠ "));
  }
  line.append(following ? followingText : status.text);
  const parts: HTMLElement[] = [];
  if (status.label != null && status.label !== "" && !following) {
    parts.push(el("span", { class: "zc-status-label", "data-group": status.group }, status.label));
  }
  parts.push(line);
  const extra = announcedText(status) ?? dueText(status);
  if (extra !== undefined) parts.push(el("p", { class: "zc-status-extra", title: status.due?.prompt ?? "" }, extra));
  if (status.button != null && press !== undefined) parts.push(statusButton(status.button, press));
  if (status.runs === true && run !== undefined) parts.push(run());
  return el("div", { class: "zc-status-row" + (following ? " zc-following" : "") }, ...parts);
}

function announcedText(status: ConversationStatus): string | undefined {
  const announced = status.announced;
  if (announced == null) return undefined;
  // Once its time to join has passed the status is about the delegate that never did.
  const never = status.activity === "unjoined" || status.activity === "unstarted";
  return never ? `${announced.name} not started` : `${announced.by} starting ${announced.name}`;
}

function dueText(status: ConversationStatus): string | undefined {
  const due = status.due;
  if (due == null) return undefined;
  const what = due.kind === "check_in" ? `check-in ${due.n} of 3` : due.kind === "nudge" ? `nudge ${due.n} of 2` : "the end of its wait";
  return `Next: ${what} to ${due.to === "" ? "the agent" : due.to}`;
}

function statusButton(action: Button, press: (button: Button) => Promise<void>): HTMLElement {
  const node = makeButton(action.label, { class: "zc-status-button", "data-kind": action.kind }, "primary");
  node.addEventListener("click", () => {
    node.disabled = true;
    void press(action).finally(() => (node.disabled = false));
  });
  return node;
}
