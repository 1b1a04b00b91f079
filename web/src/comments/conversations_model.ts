// What the conversations of the pages stand on, apart from their drawing: the shown
// document's threads and statuses as the server answered them and its events changed
// them, the thread open in the panel, what waits for a page to be drawn, and the rules
// of which answer counts. Nothing here touches the page: the view (conversations_view.ts)
// draws what this holds and tells it what the human did.
import type { EventOf, ServerEvent } from "../events";
import { Followed } from "../follow";
import { Latest } from "../latest";
import type { Current } from "../latest";
import { isOneOf, pageMoveKinds, threadEventKinds } from "../event_kinds";
import type { Moment } from "./media_moments";
import { runMovesStatus } from "./status_run";
import type { PageTitle, Thread } from "./threads";
import { ThreadList, contextPage, isUnread, isWholeBook, loadConversations, ordered, pagesOf } from "./threads";
import { threadName } from "./thread_names";
import { loadSuggestionsSetting } from "./suggestions";
import { loadUnreadDotMode, showsUnreadDot } from "./unread_dot";
import type { Statuses } from "./statuses";
import { groupRank, groupSummary } from "./statuses";

export interface ThreadAddress {
  document: string;
  thread: string;
  // Shown beside the page shown when it is one of the thread's pages (a review's mark),
  // or whatever its pages, instead of on the page it is about first.
  here?: boolean;
}

// "/d/<document>/c/<thread>": the address the server gives every thread.
export function threadAddressOf(path: string): ThreadAddress | undefined {
  const match = /^\/d\/([^/]+)\/c\/([^/]+)\/?$/.exec(path);
  if (match?.[1] === undefined || match[2] === undefined) return undefined;
  try {
    return { document: decodeURIComponent(match[1]), thread: decodeURIComponent(match[2]) };
  } catch {
    return undefined;
  }
}

// A block of a page to bring into view: the one named, or the one drawing the diagram.
export interface Place {
  page: string;
  block: string | undefined;
  diagram: string | undefined;
}

// The page a thread is about first: its first reference to a page, else its context's.
export function firstPageOf(thread: Thread): string | undefined {
  return thread.refs?.find((ref) => ref.page != null)?.page ?? thread.context?.map(contextPage).find((page) => page !== undefined && page !== "");
}

// The threads the panel's toggle counts as unread: those whose dot shows, by the
// setting's rule as the server counts them ("never" counts none).
export const unreadCount = (threads: Thread[]): number => threads.filter(showsUnreadDot).length;

// The label of the panel's toggle: the open threads, the unread ones, and the statuses'
// groups while the server keeps statuses.
export function toggleLabel(threads: Thread[], statuses: Statuses | undefined): string {
  const open = threads.filter((thread) => thread.status === "open").length;
  const unread = unreadCount(threads);
  const groups = statuses === undefined ? "" : groupSummary(threads.flatMap((t) => statuses.get(t.id) ?? []));
  return (unread > 0 ? `Conversations ${open} · ${unread} unread` : `Conversations ${open}`) + (groups === "" ? "" : ` · ${groups}`);
}

// What the model asks of its view.
export interface ModelView {
  // Whether the thread stands open in the panel.
  isOpen(id: string): boolean;
  // The threads changed: the marks and the panel drawn again.
  drawAll(): void;
  // What the panel alone draws by changed (the favourites).
  drawPanel(): void;
  // Messages arrived in these threads while they stand open: they are read as they come.
  seenNow(threads: string[]): void;
}

// What comes of a thread wanted by its address once its document's threads are known.
export type WantedStep =
  // It is on another page, which is shown first (the thread is still wanted).
  | { kind: "page"; document: string; page: string }
  // It is on the page shown: `open` unless the human moved the panel since it was asked for.
  | { kind: "thread"; thread: string; open: boolean };

export class ConversationsModel {
  list: ThreadList | undefined;
  private followed = new Followed(() => undefined);
  // The first answer for the shown document, with the settings its panel draws by.
  loading: Promise<void> = Promise.resolve();
  // The page shown, by id.
  private page: string | undefined;
  // The thread open in the panel and the page it was opened on (pageThreads).
  private openOn: { thread: string; page: string } | undefined;
  // The thread asked for beside the page shown (ThreadAddress.here), until it is closed
  // or another page is shown: a message waiting for its review's Send too.
  private shownHere: { thread: string; page: string } | undefined;
  // The book's pages, by id and title, as the last answer named them.
  pages: PageTitle[] = [];
  favorites: string[] = [];
  // The statuses of the shown document's threads; none while the server keeps none.
  statuses: Statuses | undefined;
  // The human's moves of the panel: opening a thread, beginning one, opening or closing
  // the panel. A conversation being started opens itself when the server answers only if
  // the human did none of these meanwhile, so a panel they closed stays closed.
  private readonly panelMoves = new Latest();
  // A thread asked for by its address, opened once its document's threads are known.
  // `unmoved`: when the pages asked for it by themselves (the place the human left), it
  // opens only while the human has not moved the panel since.
  private wanted: (ThreadAddress & { unmoved?: Current }) | undefined;
  // A thread's mark to scroll to once its diagram is drawn.
  scrollPending: string | undefined;
  // A block to bring into view once its page is drawn.
  placePending: Place | undefined;
  // A moment of a recording to play once its page is shown.
  momentPending: Moment | undefined;
  // The app's menu asked for a new conversation while the page was loading.
  newAfterLoad = false;

  constructor(private readonly view: ModelView) {}

  // The page `page` of `document` is shown. Answers whether the document is another than
  // the one shown before: its threads are then asked for, and the view starts afresh.
  pageShown(document: string, page: string): boolean {
    this.page = page;
    if (this.shownHere?.page !== page) this.shownHere = undefined;
    if (this.list?.document === document) return false;
    const list = new ThreadList(document);
    this.list = list;
    this.followed = new Followed((event) => this.applyThreadEvent(list, event));
    this.statuses = undefined;
    this.pages = [];
    this.loading = Promise.all([this.load(list, true), loadUnreadDotMode(), loadSuggestionsSetting()]).then(
      () => undefined,
      () => undefined,
    );
    return true;
  }

  // An event of the server about the shown document's threads, their statuses or favourites.
  event(event: ServerEvent): void {
    const list = this.list;
    if (list === undefined) return;
    if (event.kind === "statuses_changed") {
      if (event.document_id === list.document) void this.load(list);
      return;
    }
    if (runMovesStatus(event, this.statuses, list.threads)) {
      void this.load(list);
      return;
    }
    // The document's favourites (a thread's star) come with the document. They are
    // followed like the threads: an answer asked before the star was pressed and heard
    // after its event must not put the old favourites back.
    if (event.kind === "document_changed" && event.document_id === list.document) {
      this.followed.event(event);
      return;
    }
    // A hand back (the human's Send) counts the messages before it as delivered.
    if (event.kind === "review_submitted") {
      void this.load(list);
      return;
    }
    if (isOneOf(event, pageMoveKinds) && event.document_id === list.document) {
      void this.load(list);
      return;
    }
    if (!isOneOf(event, threadEventKinds)) return;
    // The statuses follow from the threads: both are asked again.
    void this.load(list);
    this.followed.event(event);
  }

  refresh(): void {
    const list = this.list;
    if (list === undefined) return;
    this.loading = this.load(list);
  }

  // The shown document's threads and statuses, as one answer at one cursor; the thread
  // events after it are laid over it (follow.ts).
  // `opening`: the first load of a document just opened (loadConversations).
  private load(list: ThreadList, opening = false): Promise<void> {
    return this.followed
      .load(
        () => loadConversations(list.document, opening),
        (answer) => answer.cursor,
        (answer) => {
          if (this.list !== list) return;
          list.replaceAll(answer.threads);
          this.statuses = answer.statuses;
          this.pages = answer.pages;
          this.favorites = answer.favorites;
        },
        () => {
          if (this.list !== list) return;
          // Drawn once, with the events after the answer laid over it: the app's
          // attention count never goes through the answer's older state.
          this.view.drawAll();
          // For whoever waits on the page (its tests): the threads stand as the server said.
          performance.mark("zenip-threads-loaded");
        },
      )
      .then(
        () => undefined,
        () => undefined,
      );
  }

  private applyThreadEvent(list: ThreadList, event: ServerEvent): void {
    if (this.list !== list) return;
    if (event.kind === "document_changed") {
      this.applyFavorites(event);
      return;
    }
    const changed = list.apply(event);
    if (changed.length === 0 || this.followed.replaying) return;
    this.view.drawAll();
    // A message that arrives in the thread the human has open is read as it comes.
    const seenNow = changed.filter((id) => {
      const thread = this.list?.threads.get(id);
      return thread !== undefined && isUnread(thread) && this.view.isOpen(id);
    });
    if (seenNow.length > 0) this.view.seenNow(seenNow);
  }

  private applyFavorites(event: EventOf<"document_changed">): void {
    const favorites = event.document.favorites;
    if (favorites === undefined) return;
    this.favorites = favorites;
    if (!this.followed.replaying) this.view.drawPanel();
  }

  nameOf(id: string): string | undefined {
    const thread = this.list?.threads.get(id);
    return thread === undefined ? undefined : threadName(thread);
  }

  // A thread as the server answered a change of it (a reply sent, a new conversation).
  put(thread: Thread): void {
    this.list?.put(thread);
  }

  // The thread was read here; its seen time arrives as an event too, which this covers
  // for a page without a channel.
  seen(id: string): void {
    const thread = this.list?.threads.get(id);
    if (thread !== undefined && isUnread(thread)) thread.seen_at = new Date().toISOString();
  }

  // ---- the panel

  // The human moved the panel: every answer that would move it by itself is given up.
  moved(): void {
    this.panelMoves.invalidate();
  }

  // Holds while the human has not moved the panel since.
  unmoved(): Current {
    return this.panelMoves.watch();
  }

  threadOpened(id: string): void {
    if (this.page !== undefined) this.openOn = { thread: id, page: this.page };
    this.moved();
  }

  threadClosed(id: string): void {
    if (this.openOn?.thread === id) this.openOn = undefined;
    if (this.shownHere?.thread === id) this.shownHere = undefined;
  }

  // ---- threads by address

  want(address: ThreadAddress, unmoved?: Current): void {
    this.wanted = unmoved === undefined ? address : { ...address, unmoved };
  }

  isWanted(document: string): boolean {
    return this.wanted?.document === document;
  }

  // The step to the wanted thread from the page shown; none while none is wanted or the
  // threads are not known yet, and none (no longer wanted) for a thread the document lacks.
  wantedStep(): WantedStep | undefined {
    const wanted = this.wanted;
    const shown = this.page;
    if (wanted === undefined || shown === undefined || this.list === undefined) return undefined;
    const thread = this.list.threads.get(wanted.thread);
    const page = thread === undefined ? undefined : firstPageOf(thread);
    if (page !== undefined && page !== shown && wanted.here !== true) return { kind: "page", document: wanted.document, page };
    this.wanted = undefined;
    if (thread === undefined) return undefined;
    // A thread the pages bring back by themselves (the place the human left) opens only
    // while the human has not moved the panel since, and only while it is still open: one
    // resolved since it was left stays closed.
    const restored = wanted.unmoved !== undefined;
    const open = !restored || (wanted.unmoved?.() === true && thread.status !== "resolved");
    if (open && wanted.here === true) this.shownHere = { thread: thread.id, page: shown };
    return { kind: "thread", thread: thread.id, open };
  }

  // ---- which threads show

  // The threads about the page shown, and the one open in the panel: taking the page out
  // of its context (or adding one) leaves it open where the human works on it, until
  // they close it or go to another page. A thread asked for beside the page shows too.
  pageThreads(): Thread[] {
    const page = this.page;
    if (page === undefined) return [];
    // A diagram shown on its own is its document's one page (""): every thread is about it.
    if (page === "") return this.threadsWhere(() => true);
    const kept = this.openOn?.page === page ? this.openOn.thread : undefined;
    const here = this.shownHere?.page === page ? this.shownHere.thread : undefined;
    const threads = this.threadsWhere(
      (thread) => pagesOf(thread).has(page) || (thread.id === kept && !isWholeBook(thread) && this.view.isOpen(thread.id)) || thread.id === here,
    );
    // A waiting message is shown only when asked for: it is no conversation yet.
    const waiting = here === undefined ? undefined : this.list?.threads.get(here);
    return waiting?.status === "pending" ? [...threads, waiting] : threads;
  }

  // Threads about the whole book show on every page of it.
  bookThreads(): Thread[] {
    return this.page === undefined ? [] : this.threadsWhere(isWholeBook);
  }

  private threadsWhere(keep: (thread: Thread) => boolean): Thread[] {
    if (this.list === undefined) return [];
    const threads = ordered(this.list.threads.values()).filter(keep);
    const statuses = this.statuses;
    if (statuses === undefined) return threads;
    // Open threads by status group, those that need the human first; the sort keeps the
    // order within a group, and resolved threads stay last.
    return threads
      .map((thread, at) => ({ thread, at, rank: thread.status === "open" ? groupRank(statuses.get(thread.id)) : 99 }))
      .sort((a, b) => a.rank - b.rank || a.at - b.at)
      .map((entry) => entry.thread);
  }

  // The open threads of the document that need the human: those the server groups as
  // "needs" while it keeps statuses, else those with an agent's answer not yet read.
  needingTheHuman(): number {
    const open = Array.from(this.list?.threads.values() ?? []).filter((thread) => thread.status === "open");
    const statuses = this.statuses;
    if (statuses === undefined) return open.filter(isUnread).length;
    return open.filter((thread) => statuses.get(thread.id)?.group === "needs").length;
  }
}
