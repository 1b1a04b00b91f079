// Permission requests in the pages. Agents ask (their tool wants to run a command,
// edit a file, or a setting that sends data away); the human decides here. Each
// open request shows in its thread (a slot the thread view places above its messages) and
// in the session's "waiting for you" list (which also shows what else waits, such as
// open questions blocks); every open page hears of requests and
// decisions through the server's events and redraws both at once.
import "./permissions.css";
import { on } from "../events";
import type { EventOf } from "../events";
import { el } from "../dom";
import { button } from "../controls";
import { boxDrawn, floatDock, foldingHeading } from "../float_dock";
import { permissionEventKinds } from "../event_kinds";
import type { PermissionRequest } from "./requests";
import { listSessionRequests } from "./requests";
import type { CardActions } from "./request_view";
import { drawRequest } from "./request_view";
import { pageDecides } from "./who_decides";
import { Followed } from "../follow";

type PermissionEvent = EventOf<(typeof permissionEventKinds)[number]>;

class Permissions {
  private session: string | undefined;
  // The session's requests this page knows: the open ones and those decided lately.
  private readonly requests = new Map<string, PermissionRequest>();
  private readonly slots = new Map<string, HTMLElement>();
  // Requests decided on this page: the waiting list keeps saying how until the human
  // has read it (OK).
  private readonly decidedHere = new Set<string>();
  private followed = this.follow();
  // Whether this page may decide: false once the server asks the app's key of
  // decisions and this page has none (a browser beside the app).
  private decides = true;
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
    this.decidedHere.clear();
    this.followed = this.follow();
    this.redraw();
    this.reload();
  }

  // The session's requests as one state: loaded by `session.get`, followed by events.
  private follow(): Followed<PermissionEvent> {
    const followed = new Followed<PermissionEvent>((event) => {
      const request = event.request;
      this.requests.set(request.id, request);
      if (!followed.replaying) this.redraw();
    });
    return followed;
  }

  reload(): void {
    const session = this.session;
    if (session === undefined) return;
    const followed = this.followed;
    void this.learnWhoDecides();
    followed
      .load(
        () => listSessionRequests(session),
        (answer) => answer.cursor,
        (answer) => {
          if (followed !== this.followed) return;
          // Decided requests the server no longer keeps still say how they went here.
          for (const [id, request] of this.requests) {
            if (request.decision === undefined) this.requests.delete(id);
          }
          for (const request of answer.requests) this.requests.set(request.id, request);
        },
        () => {
          if (followed !== this.followed) return;
          this.redraw();
          boxDrawn("waiting");
          // For whoever waits on the page (its tests): the requests stand as the server said.
          performance.mark("zenip-permissions-loaded");
        },
      )
      .catch(() => undefined);
  }

  // Whether this page may decide, as the server says now; drawn again when it changed.
  private async learnWhoDecides(): Promise<void> {
    const decides = await pageDecides();
    if (decides === this.decides) return;
    this.decides = decides;
    this.redraw();
  }

  // The element a thread view shows above its messages; kept current from here.
  slotOf(thread: string): HTMLElement {
    let slot = this.slots.get(thread);
    if (slot === undefined) {
      slot = el("div", { class: "zp-thread-requests", "data-thread": thread });
      this.slots.set(thread, slot);
      this.drawSlot(thread, slot);
    }
    return slot;
  }

  event(event: PermissionEvent): void {
    if (event.session_id !== this.session) return;
    // A new request: whether this page may decide it is asked before the human can try.
    if (event.kind === "permission_requested") void this.learnWhoDecides();
    this.followed.event(event);
  }

  private readonly cardActions: CardActions = {
    decided: (request: PermissionRequest): void => {
      this.requests.set(request.id, request);
      this.decidedHere.add(request.id);
      this.redraw();
    },
    // The server refused the decision to this page: the cards say where to decide.
    refused: (): void => {
      this.decides = false;
      this.redraw();
    },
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
    const decided = [...this.requests.values()].filter((request) => request.decision !== undefined && this.decidedHere.has(request.id));
    const count = open.length + this.more.length;
    this.waiting.hidden = count === 0 && decided.length === 0;
    keepingTyped(this.waiting, () =>
      this.waiting.replaceChildren(
        this.heading(count),
        ...open.map((request) => drawRequest(request, this.decides, this.cardActions)),
        ...decided.map((request) => this.decidedCard(request)),
        ...this.more,
      ),
    );
    for (const [thread, slot] of this.slots) this.drawSlot(thread, slot);
  }

  private decidedCard(request: PermissionRequest): HTMLElement {
    const card = drawRequest(request, this.decides, this.cardActions);
    const read = button("OK", { class: "zp-dismiss", "aria-label": "Close this decided request" }, "quiet");
    read.addEventListener("click", () => {
      this.decidedHere.delete(request.id);
      this.redraw();
    });
    card.append(read);
    return card;
  }

  // Only the thread's open requests: they wait for the human now, so they stand above
  // its messages. A decided one is the thread's notice at the time it was decided.
  private drawSlot(thread: string, slot: HTMLElement): void {
    const mine = [...this.requests.values()].filter((request) => request.thread === thread && request.decision === undefined);
    keepingTyped(slot, () => slot.replaceChildren(...mine.map((request) => drawRequest(request, this.decides, this.cardActions))));
  }
}

// Draws `list`'s cards anew by `draw`: the denial message typed in a card, and the
// typing itself, stay with the card of the same request.
function keepingTyped(list: HTMLElement, draw: () => void): void {
  const typed = new Map<string, string>();
  let typing: { request: string; start: number | null; end: number | null } | undefined;
  for (const field of list.querySelectorAll<HTMLInputElement>(".zp-request[data-request] .zp-deny-message")) {
    const request = field.closest<HTMLElement>(".zp-request")?.dataset["request"] ?? "";
    if (field.value !== "") typed.set(request, field.value);
    if (document.activeElement === field) typing = { request, start: field.selectionStart, end: field.selectionEnd };
  }
  draw();
  if (typed.size === 0 && typing === undefined) return;
  for (const field of list.querySelectorAll<HTMLInputElement>(".zp-request[data-request] .zp-deny-message")) {
    const request = field.closest<HTMLElement>(".zp-request")?.dataset["request"] ?? "";
    field.value = typed.get(request) ?? field.value;
    if (typing?.request === request) {
      field.focus();
      field.setSelectionRange(typing.start, typing.end);
    }
  }
}

let permissions: Permissions | undefined;

function controller(): Permissions {
  if (permissions === undefined) {
    const created = new Permissions();
    permissions = created;
    on(permissionEventKinds, (event) => created.event(event));
  }
  return permissions;
}

export function startPermissions(): void {
  controller();
}

// The session whose requests the page shows (none on the sessions list).
export function showPermissionsOf(session: string | undefined): void {
  controller().showSession(session);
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
