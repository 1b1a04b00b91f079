// Where the human reads a book: the page, the block at the top edge of the view and how
// far into it, the scroll offset, the conversation open beside it with its view, its
// messages' scroll and its peek, and the focus, reported to the server
// (`document.reading`) as the reader moves, and restored when the document opens again
// or the tab reloads. A page gone since falls back to the nearest ancestor that is still
// there, then to the book's home.
import { call } from "../api";
import type { Reading } from "../api";
import { conversationScroll, restoreConversationScroll } from "../comments/conversation_scroll";
import { restorePanelView, shownPanelView } from "../comments/panel_views";
import { peekPanel, peekStateOf } from "../peek/panel";
import { besideChanged, restoreFocusView, shownFocusView } from "../shortcuts/focus_views";
import { holdInView } from "../place_hold";
import { asKept, keptConversationScroll, keptPeek } from "./kept_beside";
import { scrollForShare, shareAbove } from "./reading_rules";
import { partNotLaidOut } from "./served_page";
export { aboveOf, pageToReopen, readingToRestore } from "./reading_rules";

// A tab opened on a thread's address shows that thread: the place left gives way to it.
export const openedOnThread = /^\/d\/[^/]+\/c\//.test(window.location.pathname);

// Whether this tab opens the document for the first time: then its address without a
// page brings the human back to the page left; afterwards, in the same tab, that
// address is the book's home, as its links mean it.
export function firstOpenInTab(document: string): boolean {
  const key = `zenip-opened:${document}`;
  try {
    if (window.sessionStorage.getItem(key) !== null) return false;
    window.sessionStorage.setItem(key, "1");
  } catch {
    // A tab without storage reopens every time.
  }
  return !openedOnThread;
}

// Notes that the document is a diagram, which has no pages: the tab's reload of its
// address asks for none before the pages' script runs (index.html).
export function noteDiagramInTab(document: string): void {
  try {
    window.sessionStorage.setItem(`zenip-opened:${document}`, "diagram");
  } catch {
    // A tab without storage asks, and is answered an error it leaves aside.
  }
}

// The place this tab reported last for a document, kept for the tab's reload: the
// page is drawn at it at once instead of waiting for the server's word of it.
const keptKey = (document: string): string => `zenip-reading:${document}`;

export function keptReading(document: string): Reading | undefined {
  try {
    const text = window.sessionStorage.getItem(keptKey(document));
    return text === null ? undefined : (JSON.parse(text) as Reading);
  } catch {
    return undefined;
  }
}

function keepReading(document: string, reading: Reading): void {
  try {
    window.sessionStorage.setItem(keptKey(document), JSON.stringify(reading));
  } catch {
    // A tab without storage waits for the server's word on reload.
  }
}

// The view's top edge: the bottom of the top bar that stays over the page.
function topEdge(): number {
  return Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
}

function blocksOf(article: HTMLElement): HTMLElement[] {
  // The blocks of a run of the page's own HTML stand inside its first (html_runs.ts).
  return Array.from(article.querySelectorAll<HTMLElement>(".page-content > [data-block], .page-content > .block-html-run [data-block]"));
}

// The first block whose bottom lies below the top edge, and the share of it above the edge;
// a part not laid out above the edge is passed over whole (partNotLaidOut).
export function placeOnScreen(article: HTMLElement): { block: string; share: number } | undefined {
  if (window.scrollY <= 0) return undefined;
  const edge = topEdge();
  let passed: Element | null = null;
  for (const block of blocksOf(article)) {
    if (passed !== null && passed.contains(block)) continue;
    const part = partNotLaidOut(block);
    if (part !== null && part.getBoundingClientRect().bottom <= edge) {
      passed = part;
      continue;
    }
    const box = block.getBoundingClientRect();
    if (box.bottom <= edge) continue;
    return { block: block.dataset["block"] ?? "", share: shareAbove(box, edge) };
  }
  return undefined;
}

// Resolves once the pictures of the page have come (or failed): until then a picture
// takes less room than it will, and a place found in it is found off.
export function picturesCome(article: HTMLElement): Promise<void> {
  const waiting = Array.from(article.querySelectorAll("img")).filter((picture) => !picture.complete);
  return Promise.all(
    waiting.map(
      (picture) =>
        new Promise<void>((done) => {
          picture.addEventListener("load", () => done(), { once: true });
          picture.addEventListener("error", () => done(), { once: true });
        }),
    ),
  ).then(() => undefined);
}

// Where the reader stands in the page: the block at the top edge and the offset.
export function placeNow(article: HTMLElement): { place?: { block: string; share: number }; scroll: number } {
  const place = placeOnScreen(article);
  return { ...(place === undefined ? {} : { place }), scroll: Math.round(window.scrollY) };
}

// The window scrolled to `top`. Where it stands there already, it is first moved a
// pixel: the browser chooses the node it holds still while what is above it grows (its
// scroll anchor) only after a scroll, and the text it held may since have been drawn
// anew (the server's drawing of the page, handed over to the pages' own), so that the
// diagrams drawn above the place would push the text down under the reader.
function scrollWindowTo(top: number): void {
  if (Math.abs(top - window.scrollY) < 1 && window.scrollY >= 1) window.scrollTo(0, window.scrollY - 1);
  window.scrollTo(0, top);
}

// Scrolls to the reading's block, or to its offset when the block is gone.
export function scrollToReading(article: HTMLElement, reading: Pick<Reading, "place" | "scroll">): void {
  const place = reading.place;
  const block = place == null ? undefined : blocksOf(article).find((node) => node.dataset["block"] === place.block);
  if (place != null && block !== undefined) {
    // A block in a part of a long page laid out only near the view (served_page.ts)
    // is measured in its part laid out: until then its part stands in a reckoned room.
    const part = block.closest<HTMLElement>(".served-rest");
    if (part !== null) part.style.contentVisibility = "visible";
    scrollWindowTo(scrollForShare(window.scrollY, block.getBoundingClientRect(), place.share, topEdge()));
    return;
  }
  scrollWindowTo(reading.scroll ?? 0);
}

// Holds the reading's place (its share of its block) where it stands now while what is
// above it is drawn, until the reader moves (place_hold.ts); a place given only as an
// offset is not held.
export function holdReading(article: HTMLElement, reading: Pick<Reading, "place">): void {
  const place = reading.place;
  const block = place == null ? undefined : blocksOf(article).find((node) => node.dataset["block"] === place.block);
  if (place != null && block !== undefined) holdInView(block, undefined, place.share);
}

type Beside = Pick<Reading, "conversation" | "thread_view" | "conversation_scroll" | "peek" | "focus">;

// The conversation open beside the page: a thread left unfolded in the panel closed by
// its × is no longer open, and a reload brings it back no more.
function openThread(): string | undefined {
  return document.querySelector<HTMLElement>("#conversations:not([hidden]) .zc-thread.zc-open[data-thread]")?.dataset["thread"];
}

// What stands beside the page: the conversation open, how it is shown and the peek
// opened from it, and which panes have the focus while code is shown beside it.
function beside(tab: string): Beside {
  const id = openThread();
  const focus = shownFocusView(tab);
  const peek = id === undefined ? undefined : peekStateOf(id);
  const scrolled = id === undefined ? undefined : conversationScroll(id);
  return {
    ...(id === undefined ? {} : { conversation: id, thread_view: shownPanelView() }),
    ...(scrolled === undefined ? {} : { conversation_scroll: asKept(scrolled) }),
    ...(peek === undefined ? {} : { peek: asKept(peek) }),
    ...(focus === undefined ? {} : { focus }),
  };
}

// Brings back what stood beside the page: the view of the conversations at once, the
// conversation asked for, and the focus for whenever code shows. The peek and the
// conversation's messages come back once it is open (see restoreScrollBeside).
export function restoreBeside(tab: string, reading: Reading, openConversation: (id: string) => void): void {
  if (reading.focus != null) restoreFocusView(tab, reading.focus);
  const id = reading.conversation;
  if (id == null || id === "new") return;
  restorePanelView(reading.thread_view ?? undefined);
  openConversation(id);
}

// Once the conversation of the reading is open: the peek opened from it and its
// messages where they were left. A conversation that does not open again (resolved
// since) brings back no peek either.
export async function restoreScrollBeside(reading: Reading): Promise<void> {
  const id = reading.conversation;
  if (id == null || id === "new" || openThread() !== id) return;
  const peek = keptPeek(reading.peek);
  if (peek !== undefined) peekPanel().restore(peek, id);
  await restoreConversationScroll(id, keptConversationScroll(reading.conversation_scroll));
}

// Whether the conversation `id` is open beside the page, or drawn resolved in the
// panel, which the reading place does not open again.
function threadSettled(id: string): boolean {
  return openThread() === id || document.querySelector(`#conversations .zc-thread[data-thread="${CSS.escape(id)}"][data-status="resolved"]`) !== null;
}

// Resolves once the conversation `id` is open beside the page (or known not to open
// again), or after `limit` ms: a place reported before would leave it out.
export function whenThreadOpen(id: string, limit: number): Promise<void> {
  return new Promise((done) => {
    if (threadSettled(id)) {
      done();
      return;
    }
    const observer = new MutationObserver(() => {
      if (!threadSettled(id)) return;
      finish();
    });
    const timer = window.setTimeout(() => finish(), limit);
    function finish(): void {
      observer.disconnect();
      window.clearTimeout(timer);
      done();
    }
    observer.observe(document.body, { subtree: true, attributes: true, attributeFilter: ["class", "data-status"], childList: true });
  });
}

// Reports the reader's place a moment after it stops moving; nothing while a place is
// being restored, so the restored place is not overwritten by the page's first layout.
export class ReadingReporter {
  private timer: number | undefined;
  private last = "";
  private holding = false;

  constructor(
    private readonly document: string,
    private readonly shown: () => { page: string; above: string[]; article: HTMLElement } | undefined,
  ) {
    const soon = (): void => this.soon();
    // A reload or a closed tab right after a move still tells the server.
    const leaving = (): void => {
      if (this.timer !== undefined) this.report(true);
    };
    // Captured on the document: the conversations panel scrolls on its own.
    window.document.addEventListener("scroll", soon, { passive: true, capture: true });
    window.document.addEventListener("click", soon);
    window.addEventListener(besideChanged, soon);
    window.addEventListener("pagehide", leaving);
    // A conversation opened or closed is a new place whatever did it: the press of a
    // mark is taken before it reaches the document's listener above, and a sheet that
    // opens over a narrow page moves nothing that scrolls.
    let open = openThread();
    const conversations = new MutationObserver(() => {
      const now = openThread();
      if (now === open) return;
      open = now;
      this.soon();
    });
    conversations.observe(window.document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["class", "hidden"] });
    this.stop = () => {
      window.document.removeEventListener("scroll", soon, { capture: true });
      window.document.removeEventListener("click", soon);
      window.removeEventListener(besideChanged, soon);
      window.removeEventListener("pagehide", leaving);
      conversations.disconnect();
      window.clearTimeout(this.timer);
    };
  }

  readonly stop: () => void;

  hold(holding: boolean): void {
    this.holding = holding;
    if (!holding) this.soon();
  }

  soon(): void {
    window.clearTimeout(this.timer);
    this.timer = window.setTimeout(() => this.report(false), 300);
  }

  private report(leaving: boolean): void {
    window.clearTimeout(this.timer);
    this.timer = undefined;
    const shown = this.shown();
    if (this.holding) return;
    if (shown === undefined) {
      // The document is no longer on screen: this reporter is done.
      this.stop();
      return;
    }
    const place = placeOnScreen(shown.article);
    const reading = {
      page: shown.page,
      ...(shown.above.length === 0 ? {} : { above: shown.above }),
      ...(place === undefined ? {} : { place }),
      scroll: Math.round(window.scrollY),
      ...beside(this.document),
    };
    const key = JSON.stringify(reading);
    if (key === this.last) return;
    this.last = key;
    const params = { target: this.document, reading: { ...reading, at: new Date().toISOString() } };
    keepReading(this.document, params.reading);
    if (leaving) {
      // The page is going: a request kept alive past it, as the call would send it.
      void fetch("/api/rpc", {
        method: "POST",
        keepalive: true,
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ method: "document.reading", params }),
      }).catch(() => undefined);
      return;
    }
    void call("document.reading", params).catch(() => {
      this.last = "";
    });
  }
}
