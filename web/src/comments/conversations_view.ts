// The drawing of the conversations: the marks of the open threads in the shown page, the
// side panel with the page's threads (open first, then resolved) and the book's, its
// toggle, and the composer of a new conversation. What it draws stands in the model
// (conversations_model.ts); the places on the page are conversations_page.ts's.
import { keepClearOfStuckParts } from "./panel_insets";
import { showConversationEnd, showNewConversation } from "./conversation_scroll";
import { viewThreadsChanged } from "../views/view_facts";
import { navThreadsChanged } from "../views/nav_live";
import "./comments.css";
import type { PageView } from "../generated/records";
import type { ServerEvent } from "../events";
import { boxesSettled, floatDock, placeFloatDock } from "../float_dock";
import { pushAddress, replaceAddress } from "../history_places";
import { el, heldFocus } from "../dom";
import type { Composer } from "./composer";
import { loadNewDraft } from "./drafts";
import { drawMarks, lightParts, markOf } from "./marks";
import type { GonePlaces } from "./marks";
import { playMoment } from "./media_moments";
import { blockChecksums, placeChanged } from "./changed_places";
import type { Moment } from "./media_moments";
import type { Spot, Thread } from "./threads";
import { isUnread, markSeen } from "./threads";
import { ThreadView } from "./thread_view";
import { threadName, threadNamesKnown } from "./thread_names";
import { loadSuggestionsSetting } from "./suggestions";
import { followedSession, loadUnreadDotMode, sessionFactsEvent } from "./unread_dot";
import { SessionSwitches } from "./session_switches";
import { reportAttention } from "../desktop/attention";
import { setPanelView, viewChoices } from "./panel_views";
import type { Current } from "../latest";
import { ConversationsModel, toggleLabel, unreadCount } from "./conversations_model";
import type { Place, ThreadAddress } from "./conversations_model";
import { ConversationsOnPage } from "./conversations_page";
import { newConversation } from "./conversations_new";
import type { ShownPage } from "./conversations_page";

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

// Moves the reading pages to an address as the back button would.
function navigate(path: string, replace = false): void {
  if (replace) replaceAddress(path);
  else pushAddress(path);
  window.dispatchEvent(new PopStateEvent("popstate"));
}

const pagePath = (document: string, page: string): string =>
  `/d/${encodeURIComponent(document)}/p/${page.split("/").map(encodeURIComponent).join("/")}`;

export class ConversationsView {
  private readonly model: ConversationsModel;
  private readonly onPage: ConversationsOnPage;
  private shown: ShownPage | undefined;
  private readonly views = new Map<string, ThreadView>();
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
  // What the page's threads were about where their places are gone from it.
  private gone: GonePlaces = new Map();
  // Opened by a thread's address: the panel's first drawing is under way until the
  // thread stands open in it (see openFromAddress).
  private opening = false;
  private firstDrawn: (settled: Promise<void>) => void = () => undefined;
  // The thread the address opened, unread, marked read and the threads asked again after:
  // its dots, its status and the toggle's words as they stand once it has been read.
  private openedRead: Promise<void> = Promise.resolve();

  constructor() {
    this.model = new ConversationsModel({
      isOpen: (id) => this.views.get(id)?.isOpen === true,
      drawAll: () => this.drawAll(),
      drawPanel: () => this.drawPanel(),
      seenNow: (threads) => {
        if (document.visibilityState === "visible") void markSeen(threads).catch(() => undefined);
      },
    });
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
    this.panel.querySelector(".zc-panel-head")?.after(viewChoices(this.panel));
    setPanelView(this.panel, "sidebar");
    keepClearOfStuckParts(this.panel);
    document.body.append(this.panel);
    this.onPage = new ConversationsOnPage({
      shown: () => this.shown,
      openNew: (spot, body, focus) => this.openNew(spot, body, focus),
      openThread: (id) => this.openThread(id),
      goToThread: (address) => this.goToThread(address),
      takePicked: (spot) => this.takePicked(spot),
    });
    floatDock().append(this.toggle);
    new MutationObserver(() => this.markEmpty()).observe(this.newSlot, { childList: true });
  }

  // ---- hooks of the reading pages

  pageShown(document: string, view: PageView, article: HTMLElement, drawn: Promise<void>): void {
    if (this.model.pageShown(document, view.id)) {
      this.views.clear();
      this.threadSlot.replaceChildren();
      this.bookSlot.replaceChildren();
    }
    const model = this.model;
    const diagrams = new Map(view.blocks.filter((b) => b.diagram !== undefined).map((b) => [b.diagram ?? "", b.key]));
    const shown: ShownPage = { document, view, article, diagrams, checksums: blockChecksums(view) };
    // The same page drawn again (its file changed) keeps the new conversation being written.
    const samePage = this.shown?.document === document && this.shown.view.id === view.id;
    this.shown = shown;
    if (!samePage) this.newSlot.replaceChildren();
    this.onPage.decorateBlocks(article);
    void model.loading.then(() => {
      if (this.shown !== shown) return;
      this.drawAll();
      performance.mark("zenip-marks-shown", { detail: view.id });
      if (model.isWanted(document) && this.showWanted()) return;
      // The page's threads drawn, the thread its address asked for open among them.
      this.firstDrawn(this.openedRead);
      const draft = loadNewDraft(document, view.id);
      if (draft !== undefined && this.newSlot.childElementCount === 0) this.openNew(draft.spot, draft.body, false);
      else if (model.newAfterLoad) this.openNew(undefined, "", true);
      model.newAfterLoad = false;
    });
    void drawn.then(() => {
      if (this.shown !== shown) return;
      this.onPage.decorateDiagrams(article);
      void model.loading.then(() => {
        if (this.shown !== shown) return;
        this.drawMarks();
        const pending = model.scrollPending;
        model.scrollPending = undefined;
        if (pending !== undefined) this.bringToMark(shown.article, pending);
        const place = model.placePending;
        if (place?.page === view.id) {
          model.placePending = undefined;
          placeNode(shown, place)?.scrollIntoView({ block: "center" });
        }
        const moment = model.momentPending;
        if (moment?.page === view.id) {
          model.momentPending = undefined;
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
    // The settings the panel draws by apply at once: the dots, the unread looks of the
    // marks and the toggle, and the suggested answers.
    if (event.kind === "settings_changed") {
      void Promise.all([loadUnreadDotMode(), loadSuggestionsSetting()]).then(() => {
        this.drawMarks();
        this.redrawPanel();
      });
      return;
    }
    // The count is taken already (listeners.ts).
    if (event.kind === "listeners_changed") {
      this.redrawPanel();
      return;
    }
    this.model.event(event);
  }

  // The panel drawn again from the threads it holds, as when the dots' rules changed.
  redrawPanel(): void {
    this.switches.draw(followedSession());
    for (const view of this.views.values()) view.agentsChanged();
    if (this.model.list !== undefined) this.drawPanel();
  }

  refresh(): void {
    this.model.refresh();
  }

  // The app's menu: a new conversation on the page shown, its field focused.
  newConversation(): void {
    if (this.shown !== undefined && document.querySelector("article.page") === this.shown.article) {
      this.openNew(undefined, loadNewDraft(this.shown.document, this.shown.view.id)?.body ?? "", true);
    } else if (document.querySelector('#page[data-state="loading"], #page[data-state="served"]') !== null) {
      this.model.newAfterLoad = true;
    }
  }

  nameOf(id: string): string | undefined {
    return this.model.nameOf(id);
  }

  // Holds while the human has not moved the panel since (see goToThread).
  unmoved(): Current {
    return this.model.unmoved();
  }

  pickPlace(): void {
    this.onPage.pickPlace();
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
    this.model.placePending = place;
    navigate(pagePath(shown.document, page));
  }

  // Plays a recording of the document from a moment, going to its page first.
  playMoment(moment: Moment): void {
    const shown = this.shown;
    if (shown === undefined) return;
    if (shown.view.id === moment.page) {
      playMoment(shown.article, moment);
      return;
    }
    this.model.momentPending = moment;
    navigate(pagePath(shown.document, moment.page));
  }

  private takePicked(spot: Spot): void {
    const open = Array.from(this.views.values()).find((view) => view.isOpen);
    if (open === undefined) {
      this.openNew(spot.page === "" ? { ...spot, page: this.shown?.view.id ?? "" } : spot, "", true);
      return;
    }
    // A message's block names no page: its label says whose message it is.
    const title = spot.page === "" ? undefined : (this.model.pages.find((page) => page.id === spot.page)?.title ?? spot.page);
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
  // `unmoved`: open it only while this holds (the human has not moved the panel since).
  goToThread(address: ThreadAddress, shownNext = false, unmoved?: Current): void {
    this.model.want(address, unmoved);
    if (shownNext) this.openFromAddress();
    if (this.shown?.document === address.document) void this.model.loading.then(() => this.showWanted());
    else if (!shownNext) navigate(`/d/${encodeURIComponent(address.document)}`);
  }

  // Shows the wanted thread: on its page, opened, its mark in view. Answers whether it
  // moved to another page, which then opens the thread once shown.
  private showWanted(): boolean {
    if (this.shown === undefined) return false;
    const step = this.model.wantedStep();
    if (step === undefined) return false;
    if (step.kind === "page") {
      navigate(pagePath(step.document, step.page), true);
      return true;
    }
    this.drawAll();
    if (step.open) this.openThread(step.thread);
    return false;
  }

  // ---- drawing

  private drawAll(): void {
    const list = this.model.list;
    if (list !== undefined) {
      viewThreadsChanged(list.document, list.threads.values());
      navThreadsChanged(list.document, list.threads.values());
      threadNamesKnown(list.document, Array.from(list.threads.values(), (thread) => [thread.id, threadName(thread)]));
    }
    this.drawMarks();
    this.drawPanel();
  }

  private drawMarks(): void {
    const shown = this.shown;
    if (shown === undefined) return;
    const texts = new Map(shown.view.blocks.map((block) => [block.key, block.text]));
    this.gone = drawMarks(shown.article, shown.view.id, { diagrams: shown.diagrams, texts, checksums: shown.checksums }, this.model.pageThreads());
  }

  private drawPanel(): void {
    const pageThreads = this.model.pageThreads();
    const bookThreads = this.model.bookThreads();
    const threads = [...pageThreads, ...bookThreads];
    const keep = new Set(threads.map((thread) => thread.id));
    for (const id of this.views.keys()) if (!keep.has(id)) this.views.delete(id);
    placeNodes(this.threadSlot, pageThreads.map((thread) => this.viewOf(thread)));
    placeNodes(this.bookSlot, bookThreads.map((thread) => this.viewOf(thread)));
    this.bookSection.hidden = bookThreads.length === 0;
    const unread = unreadCount(threads);
    this.toggle.hidden = threads.length === 0 && this.panel.hidden;
    this.markEmpty();
    this.toggle.textContent = toggleLabel(threads, this.model.statuses);
    this.toggle.classList.toggle("zc-unread", unread > 0);
    reportAttention(this.model.needingTheHuman());
  }

  private viewOf(thread: Thread): HTMLElement {
    let view = this.views.get(thread.id);
    if (view === undefined) {
      view = new ThreadView(thread, {
        toggled: (t, open) => this.threadToggled(t, open),
        changed: (t) => this.changed(t),
        openThread: (document, thread) => this.goToThread({ document, thread }),
        pages: () => this.model.pages,
        isFavorite: (id) => this.model.favorites.includes(`#${id}`),
        showPlace: (page, block, diagram) => this.showPlace(page, block, diagram),
        playMoment: (moment) => this.playMoment(moment),
        placeChanged: (ref) => this.shown !== undefined && placeChanged(ref, this.shown.view.id, this.shown.checksums),
        pick: () => this.pickPlace(),
      });
      this.views.set(thread.id, view);
    } else view.update(thread);
    view.setStatus(this.model.statuses?.get(thread.id));
    view.setGone(this.gone.get(thread.id) ?? []);
    return view.root;
  }

  // A panel with no conversation and none being started is narrow: it only says how
  // to begin one, and leaves the page its room.
  private markEmpty(): void {
    const empty =
      !this.opening &&
      this.threadSlot.childElementCount === 0 &&
      this.bookSlot.childElementCount === 0 &&
      this.newSlot.childElementCount === 0;
    this.panel.dataset["empty"] = String(empty);
    document.body.classList.toggle("zc-panel-empty", empty);
  }

  // A thread's address opens the panel before the pages first draw the page: the page
  // is laid out beside it from its first frame on. Opened once the threads were known,
  // a moment later on a busy machine, it took its room from a page already shown, which
  // moved under the reader, and the contents column gave way to "On this page" in the
  // bar. The panel stands at the width of its conversations meanwhile, and what it holds
  // stands unseen (comments.css, by the root's mark the server gave the address) until
  // the thread is open in it and the boxes heading it have had their first word
  // (float_dock.ts): drawn as each came, each pushed the rest down. A slow server
  // shows them as they are after a few seconds.
  private openFromAddress(): void {
    this.opening = true;
    this.setPanel(true);
    const drawn = new Promise<void>((done) => (this.firstDrawn = (settled) => done(settled)));
    const limit = new Promise<void>((done) => setTimeout(done, 3000));
    void Promise.race([Promise.all([drawn, boxesSettled]), limit]).then(() => this.endOpening());
  }

  private endOpening(): void {
    if (!this.opening) return;
    this.opening = false;
    this.markEmpty();
    delete document.documentElement.dataset["conversationOpen"];
  }

  private movePanel(open: boolean): void {
    // The human's own move shows the panel and the boxes as they stand.
    this.endOpening();
    this.model.moved();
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
    this.model.put(thread);
    this.drawAll();
  }

  private threadToggled(thread: Thread, open: boolean): void {
    if (!open) {
      this.model.threadClosed(thread.id);
      return;
    }
    this.model.threadOpened(thread.id);
    for (const view of this.views.values()) if (view.id !== thread.id) view.setOpen(false, true);
    showConversationEnd(thread.id, { opening: true });
    const mark = this.shown === undefined ? null : this.bringToMark(this.shown.article, thread.id);
    // A mark in a diagram still drawing is scrolled to once it stands.
    this.model.scrollPending = mark === null ? thread.id : undefined;
    if (isUnread(thread)) {
      const read = markSeen([thread.id]).then(
        () => {
          this.model.seen(thread.id);
          this.drawAll();
          return true;
        },
        () => false,
      );
      if (this.opening) {
        this.openedRead = read.then((marked) => {
          if (!marked) return undefined;
          this.model.refresh();
          return this.model.loading;
        });
      }
    }
  }

  // The thread's mark in view, and the parts of diagrams and pictures it is about lit.
  private bringToMark(article: HTMLElement, thread: string): Element | null {
    const mark = markOf(article, thread);
    mark?.scrollIntoView({ block: "center" });
    lightParts(article, thread);
    return mark;
  }

  openThread(id: string): void {
    const view = this.views.get(id);
    if (view === undefined) return;
    this.setPanel(true);
    view.setOpen(true);
    view.focusReply();
    showConversationEnd(id, { opening: true });
  }

  // ---- a new conversation

  private openNew(spot: Spot | undefined, body: string, focus: boolean): void {
    const shown = this.shown;
    if (shown === undefined) return;
    const { section, composer } = newConversation(shown, spot, body, {
      unmoved: () => this.model.unmoved(),
      clear: () => this.newSlot.replaceChildren(),
      started: (thread, open) => {
        this.changed(thread);
        if (open) this.openThread(thread.id);
      },
    });
    this.newComposer = composer;
    this.newSlot.replaceChildren(section);
    // Beginning a conversation is opening one: one still starting does not take the
    // panel and the keyboard from it when its answer comes.
    this.model.moved();
    this.setPanel(true);
    if (!focus) return;
    // The floating boxes the open panel takes in above its conversations scroll out of
    // view: the field and "Start the conversation" stand in it, the field focused.
    placeFloatDock();
    composer.focus();
    showNewConversation(section);
  }
}
