// A queue block of a page (`name: merge`, `mark: @alex`): the agents waiting in that
// queue of the session, in order, the first one highlighted with since when it is
// first, each entry's thread linked to its conversation, the marked agent highlighted
// and an "overdue" badge. The server fills the block's data; `session_updated` keeps
// it live.
import { el } from "../dom";
import "./queues.css";
import { localClock } from "../dates";
import type { PluginRender, Queue, QueueEntry } from "../generated/records";
export type { Queue, QueueEntry } from "../generated/records";

interface QueueBlockData {
  name: string;
  mark: string | null;
  queue: Queue | null;
}

// Opens a conversation of the document; given by the conversations.
export type OpenThread = (document: string, thread: string) => void;

// The queues of each document's session as the last `session_updated` told them: a
// page drawn again from an earlier answer shows the line as it is now.
const latest = new Map<string, Queue[]>();

function dataOf(plugin: PluginRender): QueueBlockData | undefined {
  const data = plugin.data;
  if (typeof data !== "object" || data === null || Array.isArray(data) || typeof data["name"] !== "string") return undefined;
  return data as unknown as QueueBlockData;
}

function sinceText(when: string): string {
  const date = new Date(when);
  if (Number.isNaN(date.getTime())) return `first since ${when}`;
  return `first since ${localClock(date)}`;
}

function entryNode(entry: QueueEntry, index: number, queue: Queue, mark: string | null, document: string, open: OpenThread): HTMLElement {
  const first = index === 0;
  const classes = ["queue-entry"];
  if (first) classes.push("first");
  if (mark !== null && entry.agent === mark) classes.push("marked");
  const row = el(
    "li",
    { class: classes.join(" "), "data-agent": entry.agent },
    el("span", { class: "queue-place" }, String(index + 1)),
    el("span", { class: "queue-agent" }, entry.agent),
  );
  if (first && queue.first_since != null) {
    row.append(el("span", { class: "queue-since", title: queue.first_since }, sinceText(queue.first_since)));
  }
  if (first && queue.overdue === true) row.append(el("span", { class: "queue-overdue" }, "overdue"));
  if (entry.thread != null) {
    const thread = entry.thread;
    const link = el(
      "a",
      { class: "queue-thread", href: `/d/${encodeURIComponent(document)}/c/${encodeURIComponent(thread)}` },
      thread,
    );
    link.addEventListener("click", (event) => {
      if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
      event.preventDefault();
      open(document, thread);
    });
    row.append(link);
  }
  return row;
}

function drawLine(node: HTMLElement, name: string, mark: string | null, queue: Queue | null, open: OpenThread): void {
  const document = node.dataset["document"] ?? "";
  const header = el("div", { class: "queue-name" }, `queue ${name}`);
  if (queue === null || queue.entries.length === 0) {
    node.replaceChildren(header, el("div", { class: "queue-empty" }, `nobody waits in ${name}`));
    return;
  }
  const rows = queue.entries.map((entry, index) => entryNode(entry, index, queue, mark, document, open));
  node.replaceChildren(header, el("ol", { class: "queue-line" }, ...rows));
}

// The block as the server filled it; an unnamed queue shows what to write instead.
export function queueBlockNode(node: HTMLElement, plugin: PluginRender, document: string, open: OpenThread): void {
  node.classList.add("queue-block");
  node.dataset["document"] = document;
  const data = dataOf(plugin);
  if (data === undefined) {
    node.replaceChildren(el("div", { class: "queue-error" }, plugin.error ?? "name the queue, `name: merge`"));
    return;
  }
  node.dataset["queue"] = data.name;
  if (data.mark !== null) node.dataset["mark"] = data.mark;
  const known = latest.get(document);
  const queue = known === undefined ? data.queue : (known.find((candidate) => candidate.name === data.name) ?? null);
  drawLine(node, data.name, data.mark, queue, open);
}

// The queues of the document's session as a `session_updated` carries them: every
// queue block of the document under `root` shows its queue's line now (a queue gone:
// nobody waits).
export function updateQueueBlocks(root: ParentNode, document: string, queues: Queue[], open: OpenThread): void {
  latest.set(document, queues);
  for (const node of root.querySelectorAll<HTMLElement>(".queue-block[data-queue]")) {
    if (node.dataset["document"] !== document) continue;
    const name = node.dataset["queue"] ?? "";
    const queue = queues.find((candidate) => candidate.name === name) ?? null;
    drawLine(node, name, node.dataset["mark"] ?? null, queue, open);
  }
}
