// What a view's cards show of the conversations and the agents: the number of open
// conversations whose context names the card's page, and the agent at work on it. The
// conversations and the agents' panel tell this module what they know; every card's
// slots are filled from it when it is drawn and again whenever that changes.
import { el } from "../dom";
import type { ActivityMark } from "../agents/activity_marks";
import { contextPage, type Thread } from "../comments/threads";

type ThreadFacts = Pick<Thread, "status" | "context">;

// Per book, the open conversations naming each page.
const openByPage = new Map<string, Map<string, number>>();
let agents: ActivityMark[] = [];

export function viewThreadsChanged(document: string, threads: Iterable<ThreadFacts>): void {
  const counts = new Map<string, number>();
  for (const thread of threads) {
    if (thread.status !== "open") continue;
    const pages = new Set((thread.context ?? []).flatMap((entry) => contextPage(entry) ?? []));
    for (const page of pages) counts.set(page, (counts.get(page) ?? 0) + 1);
  }
  openByPage.set(document, counts);
  fillCardFacts(window.document);
}

export function viewAgentsChanged(marks: ActivityMark[]): void {
  agents = marks;
  fillCardFacts(window.document);
}

function fillThreads(slot: HTMLElement): void {
  const count = openByPage.get(slot.dataset["document"] ?? "")?.get(slot.dataset["page"] ?? "") ?? 0;
  slot.hidden = count === 0;
  slot.textContent = count === 0 ? "" : String(count);
  slot.title = `${count} open conversation${count === 1 ? "" : "s"}`;
}

function fillAgent(slot: HTMLElement): void {
  const mark = agents.find((one) => one.document === slot.dataset["document"] && one.page === slot.dataset["page"]);
  slot.hidden = mark === undefined;
  if (mark === undefined) {
    slot.replaceChildren();
    return;
  }
  const dot = el("span", { class: "view-agent-dot", "aria-hidden": "true" });
  dot.style.backgroundColor = mark.color;
  slot.replaceChildren(dot, mark.agent);
  slot.title = `${mark.agent}: ${mark.note}`;
}

export function fillCardFacts(root: ParentNode): void {
  for (const slot of root.querySelectorAll<HTMLElement>(".view-threads[data-page]")) fillThreads(slot);
  for (const slot of root.querySelectorAll<HTMLElement>(".view-agent[data-page]")) fillAgent(slot);
}

// The slots of one card, for what its `card` list holds.
export function cardFactSlots(document: string, page: string, card: string[]): HTMLElement | null {
  const slots = [
    card.includes("threads") ? el("span", { class: "view-threads", "data-document": document, "data-page": page, hidden: "" }) : null,
    card.includes("agent") ? el("span", { class: "view-agent", "data-document": document, "data-page": page, hidden: "" }) : null,
  ].filter((slot): slot is HTMLSpanElement => slot !== null);
  if (slots.length === 0) return null;
  const line = el("span", { class: "view-card-facts" }, ...slots);
  fillCardFacts(line);
  return line;
}
