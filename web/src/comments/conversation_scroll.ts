// Where the open conversation's messages stand in the conversations panel, for the
// reading place: "end" at the newest message, else the message at the panel's top edge
// and the share of it above the edge (with the panel's offset and width, for when the
// message is gone). Nothing while the panel's top shows what lies above the messages.
// And where a conversation stands once it opens: at its end, or at the message it was
// opened at.
import type { ConversationScroll } from "../generated/records";
import { peekToggled, peekToggling } from "../peek/panel";

function panel(): HTMLElement | null {
  const root = document.getElementById("conversations");
  return root === null || root.hidden ? null : root;
}

function messagesOf(root: HTMLElement, thread: string): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(`.zc-thread[data-thread="${CSS.escape(thread)}"] .zc-message[data-message]`));
}

export function conversationScroll(thread: string): ConversationScroll | undefined {
  const root = panel();
  if (root === null || root.scrollHeight <= root.clientHeight) return undefined;
  if (root.scrollTop + root.clientHeight >= root.scrollHeight - 2) return "end";
  const edge = root.getBoundingClientRect().top;
  for (const message of messagesOf(root, thread)) {
    const box = message.getBoundingClientRect();
    if (box.bottom <= edge) continue;
    if (box.top > edge) return undefined;
    const share = Math.min(1, Math.max(0, (edge - box.top) / Math.max(1, box.height)));
    return {
      message: message.dataset["message"] ?? "",
      path: [],
      part: -1,
      share: Math.round(share * 1000) / 1000,
      offset: Math.round(root.scrollTop),
      width: Math.round(root.clientWidth),
    };
  }
  return undefined;
}

// Resolves once every message of the thread has its rendered text, or after `limit` ms:
// their heights settle then.
function whenRendered(root: HTMLElement, thread: string, limit: number): Promise<void> {
  const done = (): boolean => messagesOf(root, thread).every((message) => message.querySelector(".zc-text:not([data-rendered])") === null);
  return new Promise((resolve) => {
    if (done()) {
      resolve();
      return;
    }
    const observer = new MutationObserver(() => {
      if (done()) finish();
    });
    const timer = window.setTimeout(finish, limit);
    function finish(): void {
      observer.disconnect();
      window.clearTimeout(timer);
      resolve();
    }
    observer.observe(root, { subtree: true, attributes: true, attributeFilter: ["data-rendered"], childList: true });
  });
}

// The place kept applied now, if one is: a place applied later takes over from it (a
// reading place brought back once its conversation opened at its end).
let keeping: (() => void) | undefined;

// Applies `place` now and again whenever the panel's content changes size (pictures,
// chips, late texts, a reply box that grows once the session's agents are known), until
// the reader touches the panel or another place takes over. No time ends it: on a busy
// machine what changes the sizes can come seconds late, and a place given up on by then
// left the reply box stuck over the conversation's end. (The panel's own scroll events
// cannot tell the reader's scrolling from the browser's scroll anchoring, which moves
// the panel as its content grows.)
// `watched`: more that may change size without the panel's children doing so (a reply
// box stuck at the panel's foot grows over what it covers).
function keepApplied(root: HTMLElement, place: () => void, watched: readonly Element[] = []): void {
  keeping?.();
  place();
  const observer = new ResizeObserver(() => place());
  // The panel itself too: above it the dock grows (the agents and the waiting list come
  // in) and the panel shrinks under a conversation whose end it showed.
  for (const child of [root, ...Array.from(root.children), ...watched]) observer.observe(child);
  // And what comes into the panel later (the agents' box put in above the conversations):
  // it pushes down the children watched without changing their size, so only its own
  // coming and growing tell of it.
  const arrivals = new MutationObserver((changes) => {
    for (const change of changes) for (const node of change.addedNodes) if (node instanceof Element) observer.observe(node);
  });
  arrivals.observe(root, { childList: true });
  const touches = ["wheel", "pointerdown", "keydown", "touchstart"] as const;
  const stop = (): void => {
    if (keeping === stop) keeping = undefined;
    observer.disconnect();
    arrivals.disconnect();
    for (const touch of touches) root.removeEventListener(touch, stop);
  };
  for (const touch of touches) root.addEventListener(touch, stop, { passive: true });
  keeping = stop;
}

// Shows the open conversation `thread` at its end: its newest message, its tools, the
// answers it suggests and the reply box, which then stands in its own place below them
// instead of stuck over them. A conversation the panel holds whole is brought into view
// whole; a longer one shows its end under its heading, which stays stuck at the top.
// Where the newest message and what follows it are taller than the room under the
// heading, a conversation being opened (`opening`) shows that message from its beginning
// instead: who wrote it and what it starts with, read first (a questions form is filled
// in from its first question down to its "Send answers"), not cut off under the heading;
// the rest is reached by scrolling down, with the reply box stuck at the foot meanwhile.
// A conversation the reader left at its end (the peek taking half of the sheet) stays
// at its end.
export function showConversationEnd(thread: string, { opening = false }: { opening?: boolean } = {}): void {
  const root = panel();
  if (root === null) return;
  const place = (): void => {
    const section = root.querySelector<HTMLElement>(`.zc-thread.zc-open[data-thread="${CSS.escape(thread)}"]`);
    const end = section?.querySelector<HTMLElement>(".zc-foot-end");
    if (section == null || end == null) return;
    const frame = root.getBoundingClientRect();
    const top = root.querySelector(".zc-panel-head")?.getBoundingClientRect().bottom ?? frame.top;
    const bottom = frame.top + root.clientTop + root.clientHeight;
    const first = section.getBoundingClientRect().top;
    const last = end.getBoundingClientRect().bottom;
    if (last - first <= bottom - top && last <= bottom) {
      if (first < top) root.scrollTop += first - top;
      return;
    }
    const newest = opening ? Array.from(section.querySelectorAll<HTMLElement>(".zc-message[data-message]")).at(-1) : undefined;
    if (newest !== undefined) {
      // The room under the conversation's heading, stuck under the panel's; measured here,
      // since the panel's scroll padding learns the heading's height only after it shows.
      const heading = section.querySelector(":scope > .zc-heading")?.getBoundingClientRect().height ?? 0;
      const under = top + heading + (parseFloat(getComputedStyle(document.documentElement).fontSize) || 16) / 4;
      const start = newest.getBoundingClientRect().top;
      if (last - start > bottom - under) {
        root.scrollTop += start - under;
        return;
      }
    }
    root.scrollTop += last - bottom;
  };
  const open = root.querySelector(`.zc-thread.zc-open[data-thread="${CSS.escape(thread)}"]`);
  keepApplied(root, place, open === null ? [] : [open, ...Array.from(open.querySelectorAll(".zc-composer"))]);
}

// Shows a conversation being begun (its section `section` in the panel: its field and
// "Start the conversation") below the panel's heading, and keeps it so as the panel's
// content settles: it takes over from the end of a conversation open below it, which
// would otherwise be kept in view and scroll the new field off the panel's top.
export function showNewConversation(section: HTMLElement): void {
  const root = panel();
  if (root === null) return;
  const place = (): void => {
    const frame = root.getBoundingClientRect();
    const top = root.querySelector(".zc-panel-head")?.getBoundingClientRect().bottom ?? frame.top;
    const bottom = frame.top + root.clientTop + root.clientHeight;
    const box = section.getBoundingClientRect();
    // Taller than the room, it shows its beginning, the field.
    if (box.top < top || box.height > bottom - top) root.scrollTop += box.top - top;
    else if (box.bottom > bottom) root.scrollTop += box.bottom - bottom;
  };
  keepApplied(root, place, [section]);
}

// Shows the message `message` of the open conversation `thread` clear of the panel's
// heading and of the reply box stuck at its foot (their scroll padding and margin), and
// keeps it so as the panel's content settles, as the end is kept: a conversation opened
// at one of its messages stays there, not at the end its opening showed first.
export function showConversationMessage(thread: string, message: string): void {
  const root = panel();
  if (root === null) return;
  const selector = `.zc-thread[data-thread="${CSS.escape(thread)}"] .zc-message[data-message="${CSS.escape(message)}"]`;
  const open = root.querySelector(`.zc-thread.zc-open[data-thread="${CSS.escape(thread)}"]`);
  const place = (): void => {
    const node = root.querySelector<HTMLElement>(selector);
    if (node === null) return;
    // Only the panel scrolls, never the page behind it.
    const frame = root.getBoundingClientRect();
    const top = frame.top + (parseFloat(getComputedStyle(root).scrollPaddingTop) || 0);
    const bottom = frame.top + root.clientTop + root.clientHeight - (parseFloat(getComputedStyle(node).scrollMarginBottom) || 0);
    const box = node.getBoundingClientRect();
    // A message taller than the room shows its beginning.
    if (box.top < top) root.scrollTop += box.top - top;
    else if (box.bottom > bottom) root.scrollTop += Math.min(box.bottom - bottom, box.top - top);
  };
  keepApplied(root, place, open === null ? [] : [open, ...Array.from(open.querySelectorAll(".zc-composer"))]);
}

// Scrolls the panel back to where a reading place left the conversation `thread`.
export async function restoreConversationScroll(thread: string, value: ConversationScroll | null | undefined): Promise<void> {
  const root = panel();
  if (root === null || value === undefined || value === null) return;
  await whenRendered(root, thread, 3000);
  if (value === "end") {
    keepApplied(root, () => (root.scrollTop = root.scrollHeight));
    return;
  }
  const id = value.message;
  const share = Math.min(1, Math.max(0, value.share));
  const offset = value.offset;
  keepApplied(
    root,
    () => {
      const message = messagesOf(root, thread).find((node) => node.dataset["message"] === id);
      if (message !== undefined) {
        const box = message.getBoundingClientRect();
        root.scrollTop += box.top - root.getBoundingClientRect().top + share * Math.max(1, box.height);
      } else if (typeof offset === "number") {
        root.scrollTop = offset;
      }
    },
  );
}

// Where the conversations are a sheet over a narrow window, the peek takes its upper half
// when it opens and gives it back when it closes: the sheet's top moves while its foot
// stays. What the reader saw at the foot (the conversation's end, the message whose chip
// opened the peek) stays there, not pushed under the reply box or out of the window.
let footHeld: ({ thread: string; height: number } & ({ end: true } | { end: false; message: HTMLElement; fromFoot: number })) | undefined;

function footOf(root: HTMLElement): number {
  return root.getBoundingClientRect().top + root.clientTop + root.clientHeight;
}

window.addEventListener(peekToggling, () => {
  footHeld = undefined;
  const root = panel();
  const open = root?.querySelector<HTMLElement>(".zc-thread.zc-open[data-thread]");
  const thread = open?.dataset["thread"];
  if (root == null || open == null || thread === undefined) return;
  if (root.scrollTop + root.clientHeight >= root.scrollHeight - 2) {
    footHeld = { thread, height: root.clientHeight, end: true };
    return;
  }
  const foot = footOf(root);
  const seen = messagesOf(root, thread).filter((message) => message.getBoundingClientRect().top < foot);
  const message = seen.at(-1);
  if (message !== undefined) footHeld = { thread, height: root.clientHeight, end: false, message, fromFoot: foot - message.getBoundingClientRect().top };
});

window.addEventListener(peekToggled, () => {
  const held = footHeld;
  footHeld = undefined;
  const root = panel();
  // Beside the page the peek leaves the conversations as they were.
  if (held === undefined || root === null || root.clientHeight === held.height) return;
  if (held.end) {
    showConversationEnd(held.thread);
    return;
  }
  if (!held.message.isConnected) return;
  const top = root.getBoundingClientRect().top + root.clientTop + (parseFloat(getComputedStyle(root).scrollPaddingTop) || 0);
  const at = held.message.getBoundingClientRect().top;
  // Its top as far above the foot as it was, but never above the room under the headings.
  const wanted = Math.max(top, footOf(root) - held.fromFoot);
  root.scrollTop += at - wanted;
});
