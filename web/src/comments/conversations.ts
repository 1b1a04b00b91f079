// Conversations in the pages: the marks of the open threads in the shown page, the side
// panel with the page's threads (open first, then resolved), and starting a new one on
// selected words, a block (its margin button), a diagram node or arrow, a region of a
// picture, or the whole page (`window.zenipMenu("new-conversation")`). The threads of
// the shown document are fetched once and kept current by the server's events.
import { viewThreadsChanged } from "../views/view_facts";
import { navThreadsChanged } from "../views/nav_live";
import "./comments.css";
import type { PageView } from "../generated/records";
import { onEvery } from "../events";
import type { EventOf, ServerEvent } from "../events";
import { Followed } from "../follow";
import { floatDock } from "../float_dock";
import { placeSelectionBar, selectionBar } from "../selection_bar";
import { el, heldFocus, isTyping } from "../dom";
import { isOneOf, pageMoveKinds, threadEventKinds } from "../event_kinds";
import { Composer } from "./composer";
import { loadNewDraft, saveNewDraft } from "./drafts";
import { uploadMarkedCopy } from "./marked";
import { drawMarks, markOf } from "./marks";
import { pluginPartLabel } from "../plugins/plugin_block";
import type { GonePlaces } from "./marks";
import { decorateMedia, playMoment } from "./media_moments";
import { runMovesStatus } from "./status_run";
import type { Moment } from "./media_moments";
import { framePicture } from "./picture_frame";
import { diagramParts } from "./diagram_parts";
import { blockOf, wordsOfSelection } from "./places";
import { messageBlockAt } from "./message_places";
import type { PageTitle, Spot, Thread } from "./threads";
import {
  ThreadList,
  isUnread,
  isWholeBook,
  loadConversations,
  markSeen,
  ordered,
  contextPage,
  pagesOf,
  regionsOf,
  startThread,
} from "./threads";
import { ThreadView, presentAgents } from "./thread_view";
import { threadName, threadNamesKnown } from "./thread_names";
import { loadSuggestionsSetting } from "./suggestions";
import { followSession, followedSession, loadUnreadDotMode, sessionFactsEvent } from "./unread_dot";
import { SessionSwitches } from "./session_switches";
import type { Statuses } from "./statuses";
import { groupRank, groupSummary } from "./statuses";
import { reportAttention } from "../desktop/attention";
import { whenGraceEnds } from "./listeners";
import { setPanelView, viewChoices } from "./panel_views";

interface ShownPage {
  document: string;
  view: PageView;
  article: HTMLElement;
  // diagram id -> key of the block that shows it
  diagrams: Map<string, string>;
}

// What the heading of a new conversation names; selected words come in their quotes
// already, so the heading quotes nothing itself.
// `named`: what a node of the spot's diagram is called on screen.
function spotLabel(spot: Spot | undefined, named: (key: string) => string): string {
  if (spot === undefined) return "this page";
  const anchor = spot.anchor;
  if (anchor.type === "node") return `node ${named(anchor.key)}`;
  if (anchor.type === "edge") return `arrow ${named(anchor.from)} → ${named(anchor.to)}`;
  return spot.label;
}

// A node's label as the drawn diagram shows it, without the markup a label may carry;
// the node's key when it has no words of its own.
function nodeName(view: PageView | undefined, diagram: string | undefined, key: string): string {
  const node = view?.diagrams.find((entry) => entry.id === diagram)?.outline.nodes?.find((entry) => entry.key === key);
  const words = (node?.label ?? "").replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").trim();
  return words === "" ? key : words;
}

class Conversations {
  private list: ThreadList | undefined;
  private followed = new Followed(() => undefined);
  private loading: Promise<void> = Promise.resolve();
  private shown: ShownPage | undefined;
  private readonly views = new Map<string, ThreadView>();
  // The thread open in the panel and the page it was opened on (pageThreads).
  private openOn: { thread: string; page: string } | undefined;
  private readonly panel: HTMLElement;
  private readonly toggle: HTMLButtonElement;
  private readonly newSlot = el("div", { class: "zc-new" });
  // The composer of the new conversation being written, if one is: its "To" follows the
  // session's agents as a reply's does.
  private newComposer: Composer | undefined;
  private readonly switches = new SessionSwitches();
  private readonly threadSlot = el("div", { class: "zc-threads" });
  // The conversations about the whole book, listed apart from the page's own.
  private readonly bookSlot = el("div", { class: "zc-threads zc-book-threads" });
  private readonly bookSection = el(
    "section",
    { class: "zc-book", "aria-label": "Conversations about the whole book", hidden: "" },
    el("h3", { class: "zc-book-head" }, "Whole book"),
    this.bookSlot,
  );
  // The book's pages, by id and title, as the last answer named them.
  private pages: PageTitle[] = [];
  private favorites: string[] = [];
  private readonly selectionButton: HTMLButtonElement;
  private newAfterLoad = false;
  private readonly choosers = new WeakMap<Element, () => Spot | undefined>();
  // Ends the picking of a place (`pick`) under way; none while nothing is picked.
  private stopPicking: (() => void) | undefined;
  // A thread asked for by its address, opened once its document's threads are known.
  // `since`: the panel moves counted when it was asked for by the pages themselves (the
  // place the human left); it then opens only if the human has not moved the panel since.
  private wanted: (ThreadAddress & { since?: number }) | undefined;
  private scrollPending: string | undefined;
  // A block to bring into view once its page is drawn.
  private placePending: Place | undefined;
  // A moment of a recording to play once its page is shown.
  private momentPending: Moment | undefined;
  // What the page's threads were about where their places are gone from it.
  private gone: GonePlaces = new Map();
  // How many times the human moved the panel: opened a thread, began one, opened or
  // closed the panel. A conversation being started opens itself when the server answers
  // only if the human did none of these meanwhile, so a panel they closed stays closed.
  private panelMoves = 0;
  // The statuses of the shown document's threads; none while the server keeps none.
  private statuses: Statuses | undefined;

  constructor() {
    const close = el("button", { type: "button", class: "ui-button zc-close", "aria-label": "Close the conversations" }, "×");
    close.addEventListener("click", () => this.movePanel(false));
    this.panel = el(
      "aside",
      { class: "zc-panel", id: "conversations", "aria-label": "Conversations", hidden: "" },
      el("header", { class: "zc-panel-head" }, el("h2", {}, "Conversations"), close),
      this.switches.root,
      el("p", { class: "zc-panel-none" }, "No conversation on this page yet. Select text, or press + beside a block, to start one."),
      this.newSlot,
      this.threadSlot,
      this.bookSection,
    );
    this.toggle = el("button", { type: "button", class: "ui-button zc-toggle", "aria-controls": "conversations", hidden: "" });
    this.toggle.addEventListener("click", () => this.movePanel(this.panel.hidden));
    this.selectionButton = el("button", { type: "button", class: "ui-button zc-comment-selection", hidden: "" }, "Comment");
    // Keeps the selection while the button is pressed.
    this.selectionButton.addEventListener("mousedown", (event) => event.preventDefault());
    this.selectionButton.addEventListener("click", () => this.commentOnSelection());
    this.panel.querySelector(".zc-panel-head")?.after(viewChoices(this.panel));
    setPanelView(this.panel, "sidebar");
    document.body.append(this.panel);
    selectionBar().append(this.selectionButton);
    floatDock().append(this.toggle);
    new MutationObserver(() => this.markEmpty()).observe(this.newSlot, { childList: true });
    this.listen();
  }

  // ---- hooks of the reading pages

  pageShown(document: string, view: PageView, article: HTMLElement, drawn: Promise<void>): void {
    if (this.list?.document !== document) {
      const list = new ThreadList(document);
      this.list = list;
      this.followed = new Followed((event) => this.applyThreadEvent(list, event));
      this.views.clear();
      this.threadSlot.replaceChildren();
      this.bookSlot.replaceChildren();
      this.statuses = undefined;
      this.pages = [];
      this.loading = Promise.all([this.load(list), loadUnreadDotMode(), loadSuggestionsSetting()]).then(
        () => undefined,
        () => undefined,
      );
    }
    const diagrams = new Map(view.blocks.filter((b) => b.diagram !== undefined).map((b) => [b.diagram ?? "", b.key]));
    const shown: ShownPage = { document, view, article, diagrams };
    // The same page drawn again (its file changed) keeps the new conversation being written.
    const samePage = this.shown?.document === document && this.shown.view.id === view.id;
    this.shown = shown;
    if (!samePage) this.newSlot.replaceChildren();
    this.decorateBlocks(article);
    void this.loading.then(() => {
      if (this.shown !== shown) return;
      this.drawAll();
      performance.mark("zenip-marks-shown", { detail: view.id });
      if (this.wanted?.document === document && this.showWanted()) return;
      const draft = loadNewDraft(document, view.id);
      if (draft !== undefined && this.newSlot.childElementCount === 0) this.openNew(draft.spot, draft.body, false);
      else if (this.newAfterLoad) this.openNew(undefined, "", true);
      this.newAfterLoad = false;
    });
    void drawn.then(() => {
      if (this.shown !== shown) return;
      this.decorateDiagrams(article);
      void this.loading.then(() => {
        if (this.shown !== shown) return;
        this.drawMarks();
        const pending = this.scrollPending;
        this.scrollPending = undefined;
        if (pending !== undefined) markOf(shown.article, pending)?.scrollIntoView({ block: "center" });
        const place = this.placePending;
        if (place?.page === view.id) {
          this.placePending = undefined;
          placeNode(shown, place)?.scrollIntoView({ block: "center" });
        }
        const moment = this.momentPending;
        if (moment?.page === view.id) {
          this.momentPending = undefined;
          playMoment(shown.article, moment);
        }
      });
    });
  }

  onEvent(event: ServerEvent): void {
    if (sessionFactsEvent(event)) this.redrawPanel();
    if (event.kind === "session_updated") {
      this.switches.draw(followedSession());
      for (const view of this.views.values()) view.agentsChanged();
      this.newComposer?.drawAddressees();
    }
    // The settings the panel draws by apply at once: the dots and the suggested answers.
    if (event.kind === "settings_changed") {
      void Promise.all([loadUnreadDotMode(), loadSuggestionsSetting()]).then(() => this.redrawPanel());
      return;
    }
    // The count is taken already (listeners.ts).
    if (event.kind === "listeners_changed") {
      this.redrawPanel();
      return;
    }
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

  // The shown document's threads and statuses, as one answer at one cursor; the thread
  // events after it are laid over it (follow.ts).
  private load(list: ThreadList): Promise<void> {
    const followed = this.followed;
    return followed
      .load(
        () => loadConversations(list.document),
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
          this.drawAll();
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
    this.drawAll();
    // A message that arrives in the thread the human has open is read as it comes.
    const seenNow = changed.filter((id) => {
      const thread = this.list?.threads.get(id);
      return thread !== undefined && isUnread(thread) && this.views.get(id)?.isOpen === true;
    });
    if (seenNow.length > 0 && document.visibilityState === "visible") void markSeen(seenNow).catch(() => undefined);
  }

  private applyFavorites(event: EventOf<"document_changed">): void {
    const favorites = event.document.favorites;
    if (favorites === undefined) return;
    this.favorites = favorites;
    if (!this.followed.replaying) this.drawPanel();
  }

  // The panel drawn again from the threads it holds, as when the dots' rules changed.
  redrawPanel(): void {
    this.switches.draw(followedSession());
    for (const view of this.views.values()) view.agentsChanged();
    if (this.list !== undefined) this.drawPanel();
  }

  refresh(): void {
    const list = this.list;
    if (list === undefined) return;
    this.loading = this.load(list);
  }

  // The app's menu: a new conversation on the page shown, its field focused.
  newConversation(): void {
    if (this.shown !== undefined && document.querySelector("article.page") === this.shown.article) {
      this.openNew(undefined, loadNewDraft(this.shown.document, this.shown.view.id)?.body ?? "", true);
    } else if (document.querySelector('#page[data-state="loading"]') !== null) {
      this.newAfterLoad = true;
    }
  }

  // ---- places of the shown document

  // Shows a place of a page of the shown document (a block, or the block that draws a
  // diagram): at once on the page shown, else once the page it is on is drawn.
  showPlace(page: string, block: string | undefined, diagram?: string): void {
    const shown = this.shown;
    if (shown === undefined) return;
    const place = { page, block, diagram };
    if (shown.view.id === page) {
      placeNode(shown, place)?.scrollIntoView({ block: "center" });
      return;
    }
    this.placePending = place;
    navigate(`/d/${encodeURIComponent(shown.document)}/p/${page.split("/").map(encodeURIComponent).join("/")}`);
  }

  // Plays a recording of the document from a moment, going to its page first.
  playMoment(moment: Moment): void {
    const shown = this.shown;
    if (shown === undefined) return;
    if (shown.view.id === moment.page) {
      playMoment(shown.article, moment);
      return;
    }
    this.momentPending = moment;
    navigate(`/d/${encodeURIComponent(shown.document)}/p/${moment.page.split("/").map(encodeURIComponent).join("/")}`);
  }

  nameOf(id: string): string | undefined {
    const thread = this.list?.threads.get(id);
    return thread === undefined ? undefined : threadName(thread);
  }

  // ---- picking a place (`pick`)

  // Selected words are taken at once; else the next click on a block of the page, a
  // place in a picture (or a frame dragged on it), a node of a diagram or a block of a
  // message is the place (Escape gives up). It goes to the open thread's reply, or
  // begins a new conversation on it.
  pickPlace(): void {
    const words = wordsOfSelection(window.getSelection());
    const chosen = words === undefined ? undefined : this.spotHere(words.anchor, `“${words.anchor.quote ?? ""}”`);
    if (chosen !== undefined) {
      this.takePicked(chosen);
      return;
    }
    if (this.shown === undefined) return;
    this.stopPicking?.();
    document.body.classList.add("zc-picking");
    const stop = (): void => {
      this.stopPicking = undefined;
      document.body.classList.remove("zc-picking");
      document.removeEventListener("click", onClick, true);
      document.removeEventListener("keydown", onKey, true);
    };
    this.stopPicking = stop;
    const onKey = (event: KeyboardEvent): void => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      stop();
    };
    const onClick = (event: MouseEvent): void => {
      const target = event.target instanceof Element ? event.target : null;
      const spot = target === null ? undefined : this.spotAt(target);
      if (spot === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      stop();
      this.takePicked(spot);
    };
    document.addEventListener("click", onClick, true);
    document.addEventListener("keydown", onKey, true);
  }

  private spotAt(target: Element): Spot | undefined {
    const node = target.closest(".zc-choosable");
    if (node !== null) return this.choosers.get(node)?.();
    const said = messageBlockAt(target);
    if (said !== undefined) return said;
    const block = target.closest<HTMLElement>("article.page .page-content > [data-block], article.page .page-content > .block-html-run [data-block]");
    if (block === null) return undefined;
    const kind = /block-(\S+)/.exec(block.className)?.[1] ?? "block";
    return this.spotHere({ type: "block", block: block.dataset["block"] ?? "" }, `this ${kind}`);
  }

  private takePicked(spot: Spot): void {
    const open = Array.from(this.views.values()).find((view) => view.isOpen);
    if (open === undefined) {
      this.openNew(spot.page === "" ? { ...spot, page: this.shown?.view.id ?? "" } : spot, "", true);
      return;
    }
    // A message's block names no page: its label says whose message it is.
    const title = spot.page === "" ? undefined : (this.pages.find((page) => page.id === spot.page)?.title ?? spot.page);
    open.addPlace({
      page: spot.page,
      anchor: spot.anchor,
      label: title === undefined ? spot.label : `${title} · ${spot.label}`,
      ...(spot.diagram === undefined ? {} : { diagram: spot.diagram }),
      ...(spot.picture === undefined ? {} : { picture: spot.picture }),
    });
  }

  // ---- threads by address

  // `shownNext`: the reading pages are about to show the document by themselves.
  goToThread(address: ThreadAddress, shownNext = false, since?: number): void {
    this.wanted = since === undefined ? address : { ...address, since };
    if (this.shown?.document === address.document) void this.loading.then(() => this.showWanted());
    else if (!shownNext) navigate(`/d/${encodeURIComponent(address.document)}`);
  }

  // Shows the wanted thread: on its page, opened, its mark in view. Answers whether it
  // moved to another page, which then opens the thread once shown.
  private showWanted(): boolean {
    const wanted = this.wanted;
    const shown = this.shown;
    if (wanted === undefined || shown === undefined || this.list === undefined) return false;
    const thread = this.list.threads.get(wanted.thread);
    const page = thread === undefined ? undefined : firstPageOf(thread);
    if (page !== undefined && page !== shown.view.id) {
      navigate(`/d/${encodeURIComponent(wanted.document)}/p/${page.split("/").map(encodeURIComponent).join("/")}`, true);
      return true;
    }
    this.wanted = undefined;
    if (thread !== undefined) {
      this.drawAll();
      if (wanted.since === undefined || wanted.since === this.panelMoves) this.openThread(thread.id);
    }
    return false;
  }

  // ---- drawing

  // The threads about the page shown, and the one open in the panel: taking the page out
  // of its context (or adding one) leaves it open where the human works on it, until
  // they close it or go to another page.
  private pageThreads(): Thread[] {
    const shown = this.shown;
    if (shown === undefined) return [];
    const kept = this.openOn?.page === shown.view.id ? this.openOn.thread : undefined;
    return this.threadsWhere(
      (thread) =>
        pagesOf(thread).has(shown.view.id) || (thread.id === kept && !isWholeBook(thread) && this.views.get(thread.id)?.isOpen === true),
    );
  }

  // Threads about the whole book show on every page of it.
  private bookThreads(): Thread[] {
    return this.shown === undefined ? [] : this.threadsWhere(isWholeBook);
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

  private drawAll(): void {
    if (this.list !== undefined) {
      viewThreadsChanged(this.list.document, this.list.threads.values());
      navThreadsChanged(this.list.document, this.list.threads.values());
      threadNamesKnown(this.list.document, Array.from(this.list.threads.values(), (thread) => [thread.id, threadName(thread)]));
    }
    this.drawMarks();
    this.drawPanel();
  }

  private drawMarks(): void {
    const shown = this.shown;
    if (shown === undefined) return;
    const texts = new Map(shown.view.blocks.map((block) => [block.key, block.text]));
    this.gone = drawMarks(shown.article, shown.view.id, { diagrams: shown.diagrams, texts }, this.pageThreads());
  }

  private drawPanel(): void {
    const pageThreads = this.pageThreads();
    const bookThreads = this.bookThreads();
    const threads = [...pageThreads, ...bookThreads];
    const keep = new Set(threads.map((thread) => thread.id));
    for (const id of this.views.keys()) if (!keep.has(id)) this.views.delete(id);
    placeNodes(this.threadSlot, pageThreads.map((thread) => this.viewOf(thread)));
    placeNodes(this.bookSlot, bookThreads.map((thread) => this.viewOf(thread)));
    this.bookSection.hidden = bookThreads.length === 0;
    const open = threads.filter((thread) => thread.status === "open").length;
    const unread = threads.filter(isUnread).length;
    this.toggle.hidden = threads.length === 0 && this.panel.hidden;
    this.markEmpty();
    const groups = this.statuses === undefined ? "" : groupSummary(threads.flatMap((t) => this.statuses?.get(t.id) ?? []));
    this.toggle.textContent =
      (unread > 0 ? `Conversations ${open} · ${unread} unread` : `Conversations ${open}`) + (groups === "" ? "" : ` · ${groups}`);
    this.toggle.classList.toggle("zc-unread", unread > 0);
    reportAttention(this.needingTheHuman());
  }

  private viewOf(thread: Thread): HTMLElement {
    let view = this.views.get(thread.id);
    if (view === undefined) {
      view = new ThreadView(thread, {
        toggled: (t, open) => this.threadToggled(t, open),
        changed: (t) => this.changed(t),
        openThread: (document, thread) => this.goToThread({ document, thread }),
        pages: () => this.pages,
        isFavorite: (id) => this.favorites.includes(`#${id}`),
        showPlace: (page, block, diagram) => this.showPlace(page, block, diagram),
        playMoment: (moment) => this.playMoment(moment),
        pick: () => this.pickPlace(),
      });
      this.views.set(thread.id, view);
    } else view.update(thread);
    view.setStatus(this.statuses?.get(thread.id));
    view.setGone(this.gone.get(thread.id) ?? []);
    return view.root;
  }

  // The open threads of the document that need the human: those the server groups as
  // "needs" while it keeps statuses, else those with an agent's answer not yet read.
  private needingTheHuman(): number {
    const open = Array.from(this.list?.threads.values() ?? []).filter((thread) => thread.status === "open");
    const statuses = this.statuses;
    if (statuses === undefined) return open.filter(isUnread).length;
    return open.filter((thread) => statuses.get(thread.id)?.group === "needs").length;
  }

  // A panel with no conversation and none being started is narrow: it only says how
  // to begin one, and leaves the page its room.
  private markEmpty(): void {
    const empty =
      this.threadSlot.childElementCount === 0 && this.bookSlot.childElementCount === 0 && this.newSlot.childElementCount === 0;
    this.panel.dataset["empty"] = String(empty);
    document.body.classList.toggle("zc-panel-empty", empty);
  }

  moves(): number {
    return this.panelMoves;
  }

  private movePanel(open: boolean): void {
    this.panelMoves += 1;
    this.setPanel(open);
  }

  private setPanel(open: boolean): void {
    this.panel.hidden = !open;
    this.markEmpty();
    document.body.classList.toggle("zc-panel-open", open);
    this.toggle.setAttribute("aria-expanded", String(open));
    this.toggle.hidden = false;
  }

  private changed(thread: Thread): void {
    this.list?.put(thread);
    this.drawAll();
  }

  private threadToggled(thread: Thread, open: boolean): void {
    if (!open) {
      if (this.openOn?.thread === thread.id) this.openOn = undefined;
      return;
    }
    if (this.shown !== undefined) this.openOn = { thread: thread.id, page: this.shown.view.id };
    this.panelMoves += 1;
    for (const view of this.views.values()) if (view.id !== thread.id) view.setOpen(false, true);
    const mark = this.shown === undefined ? null : markOf(this.shown.article, thread.id);
    mark?.scrollIntoView({ block: "center" });
    // A mark in a diagram still drawing is scrolled to once it stands.
    this.scrollPending = mark === null ? thread.id : undefined;
    if (isUnread(thread)) {
      void markSeen([thread.id]).then(() => this.refreshThreadSeen(thread.id), () => undefined);
    }
  }

  // The seen time arrives as an event too; this covers a page without a channel.
  private refreshThreadSeen(id: string): void {
    const thread = this.list?.threads.get(id);
    if (thread !== undefined && isUnread(thread)) thread.seen_at = new Date().toISOString();
    this.drawAll();
  }

  openThread(id: string): void {
    const view = this.views.get(id);
    if (view === undefined) return;
    this.setPanel(true);
    view.setOpen(true);
    view.root.scrollIntoView({ block: "nearest" });
    view.focusReply();
  }

  // ---- a new conversation

  private openNew(spot: Spot | undefined, body: string, focus: boolean): void {
    const shown = this.shown;
    if (shown === undefined) return;
    const { document: documentId, view } = shown;
    const composer = new Composer({
      label: "Write a new conversation",
      send: "Start the conversation",
      body,
      onInput: (text) => saveNewDraft(documentId, view.id, { ...(spot === undefined ? {} : { spot }), body: text }),
      onSend: async (text, attachments, _places, to) => {
        const moves = this.panelMoves;
        const regions = spot === undefined ? [] : regionsOf(spot.anchor);
        const marked =
          spot?.picture === undefined || regions.length === 0 ? undefined : (await uploadMarkedCopy(spot.picture, regions)).id;
        const thread = await startThread(documentId, spot, view.id, text, attachments, marked, to);
        composer.dictation?.sent(text, thread.id, thread.id);
        // A new conversation begun while this one was on its way holds the draft and the
        // panel's new slot now: the answer leaves both to it.
        if (section.isConnected) {
          saveNewDraft(documentId, view.id, undefined);
          this.newSlot.replaceChildren();
        }
        this.changed(thread);
        if (this.panelMoves === moves) this.openThread(thread.id);
      },
      onCancel: () => {
        saveNewDraft(documentId, view.id, undefined);
        this.newSlot.replaceChildren();
      },
      dictation: () => ({ document: documentId }),
      agents: () => presentAgents(),
    });
    this.newComposer = composer;
    saveNewDraft(documentId, view.id, { ...(spot === undefined ? {} : { spot }), body });
    const section = el(
      "section",
      { class: "zc-new-thread" },
      el("h3", {}, "New conversation on ", el("span", { class: "zc-new-place" }, spotLabel(spot, (key) => nodeName(this.shown?.view, spot?.diagram, key)))),
      composer.root,
    );
    this.newSlot.replaceChildren(section);
    // Beginning a conversation is opening one: one still starting does not take the
    // panel and the keyboard from it when its answer comes.
    this.panelMoves += 1;
    this.setPanel(true);
    if (focus) composer.focus();
  }

  private spotHere(anchor: Spot["anchor"], label: string, diagram?: string): Spot | undefined {
    if (this.shown === undefined) return undefined;
    return { page: this.shown.view.id, anchor, label, ...(diagram === undefined ? {} : { diagram }) };
  }

  private commentOnSelection(): void {
    const words = wordsOfSelection(window.getSelection());
    this.selectionButton.hidden = true;
    if (words === undefined) return;
    const spot = this.spotHere(words.anchor, `“${words.anchor.quote ?? ""}”`);
    if (spot !== undefined) this.openNew(spot, "", true);
  }

  // ---- the page's places

  private decorateBlocks(article: HTMLElement): void {
    // The blocks of a run of the page's own HTML stand inside its first (html_runs.ts).
    for (const block of article.querySelectorAll<HTMLElement>(".page-content > [data-block], .page-content > .block-html-run [data-block]")) {
      const key = block.dataset["block"] ?? "";
      const kind = /block-(\S+)/.exec(block.className)?.[1] ?? "block";
      const margin = el("button", { type: "button", class: "ui-button zc-margin", "aria-label": `Comment on this ${kind}` });
      margin.addEventListener("click", () => {
        const spot = this.spotHere({ type: "block", block: key }, `this ${kind}`);
        if (spot !== undefined) this.openNew(spot, "", true);
      });
      block.prepend(margin);
      // A figma block's layers: each is a part of the block a conversation can name.
      for (const layer of block.querySelectorAll<HTMLElement>(".figma-layer[data-part]")) {
        layer.addEventListener("click", () => {
          const part = layer.dataset["part"] ?? "";
          const spot = this.spotHere({ type: "block", block: key, part }, `layer ${layer.textContent}`);
          if (spot !== undefined) this.openNew(spot, "", true);
        });
      }
      // A plugin's parts: a click on one, or the plugin's own `comment`, starts a
      // conversation on that part.
      block.addEventListener("zenip-plugin-comment", (event) => {
        const part = (event as CustomEvent<{ part: string }>).detail.part;
        const spot = this.spotHere({ type: "block", block: key, part }, `part ${pluginPartLabel(block, part)}`);
        if (spot !== undefined) this.openNew(spot, "", true);
      });
      if (kind === "audio" || kind === "video") {
        decorateMedia(block, (start, label) => {
          const spot = this.spotHere({ type: "block", block: key, time: { start } }, label);
          if (spot !== undefined) this.openNew(spot, "", true);
        });
      }
      if (kind !== "image") continue;
      for (const image of block.querySelectorAll("img")) {
        framePicture(image, (region) => {
          // While picking, the place in the picture goes where the pick goes.
          const picking = this.stopPicking;
          const label = region.w === undefined ? "a point of the picture" : "a region of the picture";
          const spot = this.spotHere({ type: "block", block: key, regions: [region] }, label);
          if (spot === undefined) return;
          if (picking === undefined) {
            this.openNew({ ...spot, picture: image.src }, "", true);
            return;
          }
          picking();
          this.takePicked({ ...spot, picture: image.src });
        });
      }
    }
  }

  // The parts of drawn Mermaid diagrams (nodes, participants, classes, states and the
  // arrows between them) answer clicks and Enter.
  private decorateDiagrams(article: HTMLElement): void {
    const shown = this.shown;
    if (shown === undefined) return;
    for (const [diagram, key] of shown.diagrams) {
      const block = Array.from(article.querySelectorAll<HTMLElement>("[data-block]")).find((b) => b.dataset["block"] === key);
      const svg = block?.querySelector(".diagram svg");
      if (svg === undefined || svg === null) continue;
      const parts = diagramParts(svg);
      for (const { key: nodeKey, shape } of parts.nodes) {
        const name = nodeName(shown.view, diagram, nodeKey);
        this.makeChoosable(shape, `Comment on node ${name}`, () => this.spotHere({ type: "node", key: nodeKey }, `node ${name}`, diagram));
      }
      for (const { shape, anchor } of parts.arrows) {
        const from = nodeName(shown.view, diagram, anchor.from);
        const to = nodeName(shown.view, diagram, anchor.to);
        this.makeChoosable(shape, `Comment on the arrow ${from} to ${to}${anchor.index == null ? "" : ` (${anchor.index + 1})`}`, () =>
          this.spotHere(anchor, `arrow ${from} → ${to}`, diagram),
        );
      }
    }
  }

  private makeChoosable(node: SVGElement, label: string, spot: () => Spot | undefined): void {
    node.classList.add("zc-choosable");
    node.setAttribute("tabindex", "0");
    node.setAttribute("aria-label", label);
    this.choosers.set(node, spot);
    node.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && event.target === node) {
        event.preventDefault();
        this.choose(node);
      }
    });
  }

  private choose(node: Element): void {
    const chosen = this.choosers.get(node)?.();
    if (chosen !== undefined) this.openNew(chosen, "", true);
  }

  // A drawn diagram takes the pointer for panning, so its clicks end on the frame: a
  // press and release at one place on a node, an arrow or a number counts as a click.
  private diagramClick(pressed: Element): void {
    const mark = pressed.closest("[data-thread]");
    if (mark !== null) {
      this.openThread(mark.getAttribute("data-thread") ?? "");
      return;
    }
    const node = pressed.closest(".zc-choosable");
    if (node !== null) this.choose(node);
  }

  // ---- events of the whole page

  private listen(): void {
    const openFrom = (target: EventTarget | null): boolean => {
      if (!(target instanceof Element)) return false;
      const mark = target.closest("[data-thread]");
      if (mark === null || mark.closest("article.page") === null) return false;
      const id = mark.getAttribute("data-thread");
      if (id === null) return false;
      this.openThread(id);
      return true;
    };
    document.addEventListener("click", (event) => {
      if (openFrom(event.target)) {
        event.stopPropagation();
        return;
      }
      const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
      if (!(link instanceof HTMLAnchorElement) || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey) return;
      const url = new URL(link.href);
      const address = url.origin === window.location.origin ? threadAddressOf(url.pathname) : undefined;
      if (address === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      this.goToThread(address);
    }, true);
    document.addEventListener("keydown", (event) => {
      if ((event.key === "Enter" || event.key === " ") && !isTyping(event.target) && openFrom(event.target)) {
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      if (event.key === "c" && !isTyping(event.target) && !event.ctrlKey && !event.metaKey && !event.altKey) {
        if (wordsOfSelection(window.getSelection()) !== undefined) {
          event.preventDefault();
          this.commentOnSelection();
        }
      }
    }, true);
    let pressed: { target: Element; x: number; y: number } | undefined;
    // A finger has no hover: the block it taps shows its "+" as a target a finger can
    // take, and the words it selects offer their steps as soon as they are chosen.
    let touching = false;
    document.addEventListener("pointerdown", (event) => {
      touching = event.pointerType === "touch";
      if (!touching || !(event.target instanceof Element) || event.target.closest(".zc-margin") !== null) return;
      const block = event.target.closest("article.page [data-block]");
      for (const other of document.querySelectorAll("article.page [data-touched]")) if (other !== block) delete (other as HTMLElement).dataset["touched"];
      if (block instanceof HTMLElement && block.querySelector(":scope > .zc-margin") !== null) block.dataset["touched"] = "";
    }, true);
    document.addEventListener("pointerdown", (event) => {
      const target = event.target instanceof Element ? event.target : null;
      // A diagram whose nodes are being renamed takes its clicks for that.
      const onDiagram = target?.closest("article.page .diagram svg") && target.closest(".diagram-renaming") === null;
      pressed = onDiagram === true && target !== null ? { target, x: event.clientX, y: event.clientY } : undefined;
    }, true);
    document.addEventListener("pointerup", (event) => {
      const start = pressed;
      pressed = undefined;
      if (start !== undefined && Math.hypot(event.clientX - start.x, event.clientY - start.y) < 5) this.diagramClick(start.target);
    }, true);
    const placeButton = (): void => {
      const selection = window.getSelection();
      const words = wordsOfSelection(selection);
      if (words === undefined || selection === null) {
        this.selectionButton.hidden = true;
        return;
      }
      this.selectionButton.hidden = false;
      placeSelectionBar(selection.getRangeAt(0).getBoundingClientRect());
    };
    document.addEventListener("selectionchange", () => {
      if (blockOf(window.getSelection()?.anchorNode ?? null) === null) this.selectionButton.hidden = true;
      else if (touching) window.setTimeout(placeButton, 0);
    });
    document.addEventListener("mouseup", () => window.setTimeout(placeButton, 0));
    document.addEventListener("keyup", (event) => {
      if (event.shiftKey) placeButton();
    });
  }
}

let conversations: Conversations | undefined;

export interface ThreadAddress {
  document: string;
  thread: string;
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

interface Place {
  page: string;
  block: string | undefined;
  diagram: string | undefined;
}

// The block of the place in the page shown: the one named, or the one drawing the diagram.
function placeNode(shown: ShownPage, place: Place): HTMLElement | undefined {
  const key = place.block ?? (place.diagram === undefined ? undefined : shown.diagrams.get(place.diagram));
  if (key === undefined) return undefined;
  const blocks = Array.from(shown.article.querySelectorAll<HTMLElement>("[data-block]"));
  return blocks.find((node) => node.dataset["block"] === key) ?? blocks.find((node) => node.dataset["blockId"] === key);
}

// A slot is only refilled when its threads or their order changed; then the focus and
// the caret come back where they were (a reply just sent can move its thread while the
// human goes on typing in it).
function placeNodes(slot: HTMLElement, nodes: HTMLElement[]): void {
  const current = Array.from(slot.children);
  if (current.length === nodes.length && current.every((node, at) => node === nodes[at])) return;
  const refocus = heldFocus(slot);
  slot.replaceChildren(...nodes);
  refocus();
}

function firstPageOf(thread: Thread): string | undefined {
  return thread.refs?.find((ref) => ref.page != null)?.page ?? thread.context?.map(contextPage).find((page) => page !== undefined && page !== "");
}

// Moves the reading pages to an address as the back button would.
function navigate(path: string, replace = false): void {
  if (replace) window.history.replaceState(null, "", path);
  else window.history.pushState(null, "", path);
  window.dispatchEvent(new PopStateEvent("popstate"));
}

// Starts the conversations of the pages and answers the app's menu id
// "new-conversation"; the other ids go to the menu installed before.
export function startConversations(): Conversations {
  if (conversations === undefined) {
    const created = new Conversations();
    conversations = created;
    // The panel follows every kind: its threads, their statuses, the session's facts
    // the dots depend on, the listeners, the settings it draws by.
    onEvery((event) => created.onEvent(event));
    whenGraceEnds(() => created.redrawPanel());
  }
  const started = conversations;
  // A thread's address shows its document, then the thread on its page; the reading
  // pages see the document's address from the start.
  const address = threadAddressOf(window.location.pathname);
  if (address !== undefined) {
    window.history.replaceState(null, "", `/d/${encodeURIComponent(address.document)}`);
    started.goToThread(address, true);
  }
  const previous = window.zenipMenu;
  window.zenipMenu = (id: string): unknown => {
    if (id === "new-conversation") {
      started.newConversation();
      return undefined;
    }
    return previous?.(id);
  };
  return started;
}

export function conversationsPageShown(document: string, view: PageView, article: HTMLElement, drawn: Promise<void>): void {
  conversations?.pageShown(document, view, article, drawn);
}

// A thread's name for the lists outside the panel (Favorites), when the shown document holds it.
export function conversationName(id: string): string | undefined {
  return conversations?.nameOf(id);
}

// Points at a place for the open reply or for a new conversation (see pickPlace).
export function pickForReply(): void {
  conversations?.pickPlace();
}

// Shows a thread of a document, as its address "/d/<document>/c/<thread>" would.
// `since` (of conversationMoves): only if the human has not moved the panel since.
export function openConversation(document: string, thread: string, since?: number): void {
  conversations?.goToThread({ document, thread }, false, since);
}

// How many times the human has moved the conversations panel (see openConversation).
export function conversationMoves(): number {
  return conversations?.moves() ?? 0;
}

// The session the shown documents belong to: its agents decide some threads' dots.
export function conversationsSession(session: string | undefined): void {
  void followSession(session).then(() => conversations?.redrawPanel());
}

export function refreshConversations(): void {
  conversations?.refresh();
}
