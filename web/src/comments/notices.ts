// The lines the server posts into a conversation about its agents (joined, left,
// forwarded, redirected, held back, a permission decided, fixes learned, settings
// switched, a turn stopped, a switch failed), each as one line in the thread's words,
// and where each stands: between the messages by its time, or under the message it
// is about (learned, not learned, forwarded).
import { el } from "../dom";
import { button } from "../controls";
import type { PermissionRequest } from "../permissions/requests";
import type { Replacement } from "./dictation";
import { messagesOf, type Asked, type Message, type Thread } from "./threads";
import type { Notice } from "../generated/records";
export type { Change, Notice } from "../generated/records";

// The notices shown under their message rather than by their time.
export function underItsMessage(notice: Notice, thread: Thread): boolean {
  if (notice.kind !== "learned" && notice.kind !== "not_learned" && notice.kind !== "forwarded") return false;
  return notice.message !== undefined && messagesOf(thread).some((message) => message.id === notice.message);
}

const permissionModes: Record<string, string> = {
  supervised: "Supervised",
  edits: "Auto-accept edits",
  auto: "Auto",
  plan: "Plan",
  full: "Full access",
};

// A setting's value by its label: a model by its short name, an effort with the word
// effort, a permission mode by its label.
function valueLabel(setting: string | undefined, value: string): string {
  if (setting === "effort") return `${value} effort`;
  if (setting === "permission") return permissionModes[value] ?? value;
  return value.slice(value.lastIndexOf("/") + 1);
}

function pairs(rules: Replacement[] | undefined): string {
  return (rules ?? []).map((rule) => `${rule.heard} → ${rule.correct}`).join(", ");
}

function tool(request: PermissionRequest): HTMLElement {
  return el("code", {}, request.summary === undefined || request.summary === "" ? request.tool : `${request.tool} ${request.summary}`);
}

function timeText(stamp: string): string {
  const date = new Date(stamp);
  return Number.isNaN(date.getTime()) ? stamp : date.toLocaleString();
}

function permissionParts(notice: Notice): (string | Node)[] {
  const request = notice.permission;
  if (request == null) return [`${notice.agent} asked for a permission`];
  const decision = request.decision;
  const agent = request.collaborator === "" ? notice.agent : request.collaborator;
  if (decision == null) return [agent, " asked to use ", tool(request)];
  const when = [" · ", timeText(decision.at)];
  switch (decision.by) {
    case "human": {
      const allowed = decision.behavior === "allow";
      const detail = allowed
        ? decision.label === undefined ? "" : ` · ${decision.label}`
        : decision.message !== undefined && decision.message !== "" ? `: ${decision.message}` : decision.label === undefined ? "" : ` · ${decision.label}`;
      return [allowed ? "You allowed " : "You denied ", `${agent} `, tool(request), detail, ...when];
    }
    case "terminal":
      return [decision.behavior === "allow" ? "Allowed in the terminal: " : "Denied in the terminal: ", `${agent} `, tool(request), ...when];
    case "expired":
      return ["Nobody decided, ", agent, " was denied ", tool(request), ...when];
    case "withdrawn":
      return [agent, " stopped waiting on ", tool(request), ...when];
  }
}

function switchedText(notice: Notice): string {
  const change = notice.change ?? {};
  const setting = change.setting ?? "model";
  const value = valueLabel(setting, change.to ?? "");
  if (change.pending === true) return `${notice.agent} ${setting === "model" ? "switches" : "changes"} to ${value} after this turn`;
  const who = change.by ?? "You";
  const restarted = change.restarted == null ? "" : `, restarted with ${change.restarted}`;
  if (setting === "model") {
    const from = change.from == null ? "" : ` from ${valueLabel(setting, change.from)}`;
    return `${who} switched ${notice.agent}${from} to ${value}${restarted}`;
  }
  return `${who} set ${notice.agent} to ${value}${restarted}`;
}

// The line's words; `withheld` is drawn by heldLine, which may carry a button.
export function noticeParts(notice: Notice): (string | Node)[] {
  switch (notice.kind) {
    case "joined":
      return [`${notice.agent} joined the session`];
    case "left":
      return [`${notice.agent} left the session`];
    case "forwarded":
      return [`${notice.agent} forwarded this to ${notice.to ?? ""}`];
    case "redirected":
      return [`${notice.agent} has left, this went to ${notice.to ?? ""}`];
    case "withheld":
      return [notice.released == null ? "not delivered: agents went back and forth, waiting for you" : "delivered by you"];
    case "permission":
      return permissionParts(notice);
    case "learned":
      return [`Learned from your edit: ${pairs(notice.rules)}`];
    case "not_learned":
      return [`Not learned, kept as Do not replace: ${pairs(notice.rules)}`];
    case "switched":
      return [switchedText(notice)];
    case "stopped":
      return [`${notice.change?.by ?? "You"} stopped ${notice.agent}`];
    case "not_switched": {
      const change = notice.change ?? {};
      const reason = change.reason == null || change.reason === "" ? "" : `: ${change.reason}`;
      return [`Could not switch ${notice.agent} to ${valueLabel(change.setting ?? "model", change.to ?? "")}${reason}`];
    }
    default: {
      // A kind this page does not know yet still shows, by its name.
      const kind: string = notice.kind;
      return [`${notice.agent}: ${kind}`];
    }
  }
}

// A held reply counts while it is newer than the human's last message in the thread.
function stillHeld(notice: Notice, thread: Thread): boolean {
  if (notice.released != null) return false;
  const messages = messagesOf(thread);
  const held = messages.findIndex((message) => message.id === notice.message);
  const lastHuman = messages.map((message) => message.author).lastIndexOf("user");
  return held > lastHuman;
}

// What a notice's line is drawn from: the notice, and whether its reply is still held
// (which gives it its button).
export function noticeKey(notice: Notice, thread: Thread): string {
  return JSON.stringify([notice, notice.kind === "withheld" && stillHeld(notice, thread)]);
}

export function noticeNode(notice: Notice, thread: Thread, deliver: (done: () => void) => void): HTMLElement {
  const item = el("li", { class: "zc-notice", "data-kind": notice.kind }, ...noticeParts(notice));
  if (notice.kind === "withheld") {
    item.classList.add("zc-held");
    if (notice.released != null) item.classList.add("zc-released");
    if (stillHeld(notice, thread)) {
      const press = button("Deliver anyway", { class: "zc-deliver" });
      press.addEventListener("click", () => {
        press.disabled = true;
        deliver(() => (press.disabled = false));
      });
      item.append(" ", press);
    }
  }
  item.title = timeText(notice.at);
  return item;
}

// The messages with the notices and the server's checks on the agent (check-ins,
// nudges) that stand by their time among them, in time order (each after the messages
// written at its moment).
export type ThreadEntry = { message: Message } | { notice: Notice } | { asked: Asked };

export function byTime(thread: Thread): ThreadEntry[] {
  const entries: (ThreadEntry & { at: number })[] = messagesOf(thread).map((message) => ({
    message,
    at: timeOf(message.created_at),
  }));
  for (const notice of thread.notices ?? []) {
    if (underItsMessage(notice, thread)) continue;
    entries.push({ notice, at: timeOf(notice.at) });
  }
  for (const asked of thread.asked ?? []) entries.push({ asked, at: timeOf(asked.at) });
  // A stable sort keeps the messages in their order and each notice after what came first.
  return entries.sort((a, b) => a.at - b.at);
}

// A time that does not read stands last.
function timeOf(stamp: string | undefined): number {
  const at = stamp === undefined ? Number.NaN : Date.parse(stamp);
  return Number.isNaN(at) ? Number.POSITIVE_INFINITY : at;
}
