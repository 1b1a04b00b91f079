// Where each conversation stands, as the server works it out (`document.get` answers
// `statuses` while the flag `wait_conditions` is on): the status line under each
// thread in its group's colour (the thread carries its group as `data-group`), and the
// groups the panel sorts and counts threads by.
// `statuses_changed` says a document's statuses moved; they are fetched again then,
// with the threads (threads.ts), so both stand at one cursor; none while the flag is
// off, and then no status line shows.
import { el } from "../dom";

export type StatusGroup = "needs" | "quiet" | "working" | "waiting" | "open";

export interface ConversationStatus {
  state: string;
  group: StatusGroup;
  label?: string;
  since: string;
  text: string;
  news?: boolean;
  warning?: boolean;
  activity?: string;
}

export type Statuses = Map<string, ConversationStatus>;

// The groups in the order they are counted: those that need the human first.
export const groupOrder: readonly StatusGroup[] = ["needs", "quiet", "working", "waiting", "open"];

const groupNames: Record<StatusGroup, string> = {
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
  const counts: Partial<Record<StatusGroup, number>> = {};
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

// The line under a thread: a warning mark when it needs the human's attention; none
// for a status without text.
export function statusLine(status: ConversationStatus | undefined): HTMLElement | null {
  if (status === undefined || status.text === "") return null;
  const line = el("p", { class: "zc-status-line", "data-group": status.group, "data-state": status.state });
  if (status.warning === true) {
    line.classList.add("zc-warning");
    line.append(el("span", { class: "zc-warning-mark", "aria-label": "warning" }, "⚠ "));
  }
  line.append(status.text);
  return line;
}
