// Permission requests in the pages. Agents ask (their tool wants to run a command,
// edit a file, or a setting that sends data away); the human decides here. Each
// request shows in its thread (a slot the thread view places under its messages) and
// in the session's "waiting for you" list (which also shows what else waits, such as
// open questions blocks); every open page hears of requests and
// decisions through the server's events and redraws both at once.
import "./permissions.css";
import type { ServerEvent } from "../channel";
import { el } from "../dom";
import { floatDock, foldingHeading } from "../float_dock";
import { permissionEventKinds } from "../event_kinds";
import type { PermissionRequest } from "./requests";
import { listSessionRequests } from "./requests";
import { drawRequest } from "./request_view";

class Permissions {
  private session: string | undefined;
  // The session's requests this page knows: the open ones and those decided lately.
  private readonly requests = new Map<string, PermissionRequest>();
  private readonly slots = new Map<string, HTMLElement>();
  // Other things that wait for the human in the same list (the open questions blocks).
  private more: HTMLElement[] = [];
  private readonly waiting = el(
    "aside",
    { class: "zp-waiting", id: "waiting-for-you", "aria-label": "Waiting for you", hidden: "" },
  );

  constructor() {
    floatDock().append(this.waiting);
  }

  showSession(session: string | undefined): void {
    if (session === this.session) return;
    this.session = session;
    this.requests.clear();
    this.redraw();
    this.reload();
  }

  reload(): void {
    const session = this.session;
    if (session === undefined) return;
    listSessionRequests(session).then(
      (kept) => {
        if (session !== this.session) return;
        for (const [id, request] of this.requests) {
          if (request.decision === undefined) this.requests.delete(id);
        }
        for (const request of kept) this.requests.set(request.id, request);
        this.redraw();
      },
      () => undefined,
    );
  }

  // The element a thread view shows under its messages; kept current from here.
  slotOf(thread: string): HTMLElement {
    let slot = this.slots.get(thread);
    if (slot === undefined) {
      slot = el("div", { class: "zp-thread-requests", "data-thread": thread });
      this.slots.set(thread, slot);
      this.drawSlot(thread, slot);
    }
    return slot;
  }

  event(event: ServerEvent): void {
    if (!permissionEventKinds.has(event.kind)) return;
    if (event.session_id !== this.session) return;
    const request = event["request"] as PermissionRequest | undefined;
    if (request === undefined) return;
    this.requests.set(request.id, request);
    this.redraw();
  }

  private decided = (request: PermissionRequest): void => {
    this.requests.set(request.id, request);
    this.redraw();
  };

  setMore(entries: HTMLElement[]): void {
    this.more = entries;
    this.redraw();
  }

  private headingNode: HTMLElement | undefined;

  // The heading, a badge that folds the list; drawn once, its count kept current.
  private heading(count: number): HTMLElement {
    this.headingNode ??= foldingHeading(this.waiting, "waiting", "");
    const badge = this.headingNode.querySelector("button");
    if (badge !== null) badge.textContent = `Waiting for you (${count})`;
    return this.headingNode;
  }

  private redraw(): void {
    const open = [...this.requests.values()].filter((request) => request.decision === undefined);
    const count = open.length + this.more.length;
    this.waiting.hidden = count === 0;
    this.waiting.replaceChildren(
      this.heading(count),
      ...open.map((request) => drawRequest(request, this.decided)),
      ...this.more,
    );
    for (const [thread, slot] of this.slots) this.drawSlot(thread, slot);
  }

  private drawSlot(thread: string, slot: HTMLElement): void {
    const mine = [...this.requests.values()].filter((request) => request.thread === thread);
    slot.replaceChildren(...mine.map((request) => drawRequest(request, this.decided)));
  }
}

let permissions: Permissions | undefined;

function controller(): Permissions {
  permissions ??= new Permissions();
  return permissions;
}

export function startPermissions(): void {
  controller();
}

// The session whose requests the page shows (none on the sessions list).
export function showPermissionsOf(session: string | undefined): void {
  controller().showSession(session);
}

export function permissionsEvent(event: ServerEvent): void {
  controller().event(event);
}

export function refreshPermissions(): void {
  controller().reload();
}

// Entries of the waiting list that are no permission requests, drawn after them.
export function showMoreWaiting(entries: HTMLElement[]): void {
  controller().setMore(entries);
}

export function permissionSlot(thread: string): HTMLElement {
  return controller().slotOf(thread);
}
