// A document on screen: a book with its navigation, the page and its contents, and
// previous/next at the bottom; or a diagram document drawn on its own.
import { reservePictureRooms } from "../picture_heights";
import { questionOf } from "../api";
import type { Reading } from "../api";
import type { BookOutline, PageView } from "../generated/records";
import { pathOf, placeOf } from "../address";
import { conversationsPageShown, conversationsUnmoved, openConversation } from "../comments/conversations";
import type { Current } from "../latest";
import { el } from "../dom";
import { drawLigatures } from "../ligatures";
import { archivedNote } from "./archived_note";
import { drawNavigation, makeStepsAsIn, openedInList } from "./nav";
import { servedNoneOpen } from "./nav_live";
import { keepRunHeights, releaseRunMarks, sameList } from "./nav_runs";
import { openMenuIn, refocusMenu, reopenMenu } from "./nav_menu";
import { markBrokenLinks } from "./broken_links";
import { drawPage, pageMenu, selectionStep } from "./page";
import { keepEmbedEdits } from "./live_blocks";
import { viewBookShown } from "./view_book";
import { keepServedDiagramRoom, keepServedPager, keepServedParts } from "./served_page";
import { watchPartHeights } from "./part_heights";
import { questionsBookShown } from "../questions/waiting";
import { enablePageEditing } from "../editing/page_controls";
import { pageFileChanged } from "../editing/page_editor";
import { mountReview } from "../reviews/review_view";
import { pageShown, undoNewPage } from "./page_steps";
import { movePageTo } from "./move_dialog";
import { mountProgressBlocks } from "./progress_block";
import type { StepHost } from "./page_steps";
import { offerTitleTyping } from "./title_typing";
import { drawToc, markReading } from "./toc";
import { servedContentsHidden, topBarButtons } from "./top_book";
import { hideGlossaryPopover, markGlossary } from "./glossary_marks";
import { readerMovedSinceLoad } from "../place_hold";
import {
  aboveOf,
  holdReading,
  openedOnThread,
  picturesCome,
  placeNow,
  readingToRestore,
  ReadingReporter,
  restoreBeside,
  restoreScrollBeside,
  scrollToReading,
  whenThreadOpen,
} from "./reading_place";
import type { EntryPlace } from "../history_places";
import { applyFolds, followFolds } from "./folds";
import type { Folds } from "./folds";

export const pageHref =
  (document: string) =>
  (page: string): string =>
    pathOf({ kind: "document", document, page });

export interface Neighbours {
  previous?: { id: string; title: string };
  next?: { id: string; title: string };
}

export function neighboursOf(book: BookOutline, page: string): Neighbours {
  const at = book.pages.findIndex((entry) => entry.id === page);
  if (at < 0) return {};
  const previous = book.pages[at - 1];
  const next = book.pages[at + 1];
  return {
    ...(previous === undefined ? {} : { previous: { id: previous.id, title: previous.title } }),
    ...(next === undefined ? {} : { next: { id: next.id, title: next.title } }),
  };
}

function pager(document: string, neighbours: Neighbours): HTMLElement {
  const href = pageHref(document);
  const { previous, next } = neighbours;
  return el(
    "nav",
    { class: "pager", "aria-label": "Previous and next page" },
    previous === undefined
      ? el("span", {})
      : el(
          "a",
          { class: "pager-previous", rel: "prev", href: href(previous.id), "data-page": previous.id },
          el("small", {}, "Previous"),
          el("span", {}, previous.title),
        ),
    next === undefined
      ? el("span", {})
      : el(
          "a",
          { class: "pager-next", rel: "next", href: href(next.id), "data-page": next.id },
          el("small", {}, "Next"),
          el("span", {}, next.title),
        ),
  );
}

// The three columns of a book; their contents are replaced as pages change.
// Whether the reader moved the page (wheel, touch, key or pointer) since it was called.
function readerMoves(): { readonly happened: boolean; stop: () => void } {
  const kinds = ["wheel", "touchstart", "keydown", "pointerdown"] as const;
  const seen = {
    happened: false,
    stop: (): void => {
      for (const kind of kinds) window.removeEventListener(kind, moved, { capture: true });
    },
  };
  function moved(): void {
    seen.happened = true;
  }
  for (const kind of kinds) window.addEventListener(kind, moved, { passive: true, capture: true });
  return seen;
}

// The top bar takes rows as its badges come (after the place was taken back): the
// place's block stays at the bar's new edge, until the page scrolls by another hand.
function keepPlaceUnderTopBar(article: HTMLElement, reading: Reading): void {
  const bar = document.querySelector<HTMLElement>(".top-bar");
  if (bar === null || typeof ResizeObserver === "undefined") return;
  let height = bar.getBoundingClientRect().height;
  let placedAt = window.scrollY;
  const moved = readerMoves();
  const watch = new ResizeObserver(() => {
    const now = bar.getBoundingClientRect().height;
    if (now === height) return;
    height = now;
    if (moved.happened || !article.isConnected || Math.abs(window.scrollY - placedAt) > 2) {
      watch.disconnect();
      moved.stop();
      return;
    }
    scrollToReading(article, reading);
    placedAt = window.scrollY;
  });
  watch.observe(bar);
}

export class BookScreen {
  readonly root: HTMLElement;
  private readonly navSlot = el("div", { class: "nav-slot" });
  private readonly pageSlot = el("main", { class: "page-slot", id: "page", "data-state": "loading" });
  private readonly tocSlot = el("div", { class: "toc-slot" });
  private toc: HTMLElement | undefined;
  private book: BookOutline | undefined;
  private favorites: string[] = [];
  private page: PageView | undefined;
  // The page that could not be shown, until another is.
  private missing: { key: string; message: string } | undefined;
  // The page whose row the navigation last brought into view.
  private revealed: string | undefined;
  // Where the human left the document, until the first page drawn has been taken back there.
  // `unmoved`: holds until the human moves the conversations panel after the first page
  // stood on screen; a move made since keeps the panel as the human left it.
  private left: { known: boolean; reading?: Reading | undefined; drawn?: Promise<void>; unmoved: Current; done: boolean } = {
    known: false,
    unmoved: () => true,
    done: false,
  };
  private readonly reporter: ReadingReporter;
  // The page just drawn was taken back to the place left (see takesPlaceBack).
  private placeTaken = false;
  private folds: Folds = {};

  private readonly navButton = el(
    "button",
    { type: "button", class: "ui-button nav-button", "aria-controls": "book-navigation", "aria-expanded": "false", "aria-label": "Pages", title: "Pages" },
    el("span", { class: "nav-label" }, "Pages"),
  );

  // Where the window has no room for the contents column, "On this page" opens the
  // page's contents under the top bar; a page without headings has none to show.
  private readonly contentsButton = el(
    "button",
    {
      type: "button",
      class: "ui-button contents-button",
      "aria-controls": "page-contents",
      "aria-expanded": "false",
      "aria-label": "On this page",
      title: "On this page",
      hidden: "",
    },
    el("span", { class: "contents-label" }, "On this page"),
  );

  // A phone's one menu: the session's steps, the page's menu and "Add property" fold
  // behind it, so that the page's text starts near the top of the screen.
  private readonly menuButton = el(
    "button",
    { type: "button", class: "ui-button narrow-menu-button", "aria-expanded": "false", "aria-label": "The session's and the page's steps" },
    "Menu",
  );

  // The page steps reach the book, the shown page and the navigation through this.
  readonly steps: StepHost;

  constructor(
    readonly document: string,
    navigate: (page: string | undefined) => void,
    refresh: () => void,
  ) {
    this.navSlot.id = "book-navigation";
    this.tocSlot.id = "page-contents";
    // The drawer of a narrow window: its title and close button above the list, and a
    // veil over the page behind it, which closes it when pressed.
    const close = el("button", { type: "button", class: "ui-button ui-quiet nav-close", "aria-label": "Close the pages" }, "×");
    close.addEventListener("click", () => {
      this.setDrawer(false);
      this.navButton.focus();
    });
    const head = el("div", { class: "nav-drawer-head" }, el("h2", { class: "nav-drawer-title" }, "Pages"), close);
    const veil = el("div", { class: "nav-veil", "aria-hidden": "true" });
    veil.addEventListener("click", () => this.setDrawer(false));
    const narrowBar = el("div", { class: "narrow-bar" }, this.menuButton);
    this.root = el("div", { class: "book-screen" }, narrowBar, head, this.navSlot, this.pageSlot, this.tocSlot, veil);
    this.contentsButton.hidden = servedContentsHidden();
    const barButtons = el("div", { class: "top-book-buttons" }, this.navButton, this.contentsButton);
    topBarButtons(this.root, barButtons);
    // The menu stays as the reader left it from page to page of the window.
    this.menuButton.setAttribute("aria-expanded", String(window.document.documentElement.dataset["narrowMenu"] === "open"));
    this.menuButton.addEventListener("click", () => {
      const open = window.document.documentElement.dataset["narrowMenu"] !== "open";
      if (open) window.document.documentElement.dataset["narrowMenu"] = "open";
      else delete window.document.documentElement.dataset["narrowMenu"];
      this.menuButton.setAttribute("aria-expanded", String(open));
    });
    this.steps = {
      document,
      book: () => this.book,
      favorites: () => this.favorites,
      currentPage: () => this.addressedPage(),
      showPage: navigate,
      refresh,
    };
    selectionStep(this.pageSlot, this.steps);
    this.reporter = new ReadingReporter(document, () => this.readingShown());
    this.reporter.hold(true);
    followFolds(this.pageSlot, document, () => this.folds, () => this.page?.id);
    this.navButton.addEventListener("click", () => this.setDrawer(!this.drawerOpen));
    this.contentsButton.addEventListener("click", () => this.setContents(!this.contentsOpen));
    // A heading chosen, Escape, or a press anywhere else closes the contents again.
    this.tocSlot.addEventListener("click", (event) => {
      if (event.target instanceof Element && event.target.closest("a") !== null) this.setContents(false);
    });
    // Where the contents column comes back, the contents it holds are no menu.
    window.matchMedia("(min-width: 1101px)").addEventListener("change", () => this.setContents(false));
    window.document.addEventListener("pointerdown", (event) => {
      if (!this.contentsOpen || !(event.target instanceof Node)) return;
      if (!this.tocSlot.contains(event.target) && !this.contentsButton.contains(event.target)) this.setContents(false);
    });
    // The folders' runs kept as the server drew them (keepRunHeights) are laid out near
    // the view from the reader's first touch of the list, or of a key (a find, a tab).
    const release = (): void => releaseRunMarks(this.navSlot);
    for (const kind of ["pointerdown", "wheel", "touchstart", "focusin"]) this.navSlot.addEventListener(kind, release, { passive: true });
    window.document.addEventListener("keydown", release, { passive: true });
    // A choice in the drawer (a page, a resource opened in its viewer) closes it; Escape
    // closes it and gives the focus back.
    this.navSlot.addEventListener("click", (event) => {
      if (event.target instanceof Element && event.target.closest("a.nav-page, .nav-resource-name") !== null) this.setDrawer(false);
    });
    this.root.addEventListener("keydown", (event) => {
      if (event.key !== "Escape" || !(this.drawerOpen || this.contentsOpen)) return;
      event.preventDefault();
      const button = this.contentsOpen ? this.contentsButton : this.navButton;
      this.setDrawer(false);
      this.setContents(false);
      button.focus();
    });
  }

  // The page the server drew (served_page.ts) stands in the page's place until the
  // page is drawn: "served", shown (a "loading" book takes no room) but not yet "ready"
  // for whoever waits on the page.
  // The page's contents the server drew beside it stand in their place too, until the
  // page's own are drawn (the same, in the same place), and "On this page" with them.
  // So does the page list the server drew, until the pages draw theirs (drawNavigation).
  holdServed(article: HTMLElement): void {
    const screen = article.closest(".book-screen");
    const contents = screen?.querySelector<HTMLElement>(":scope > .toc-slot > aside.page-toc");
    const list = screen?.querySelector<HTMLElement>(":scope > .nav-slot > nav.book-nav[data-served]");
    if (list != null) {
      this.servedListScroll = list.parentElement?.scrollTop ?? 0;
      this.navSlot.replaceChildren(list);
      // It draws its live sections only with none open.
      servedNoneOpen(this.document);
    }
    this.pageSlot.replaceChildren(article);
    this.pageSlot.dataset["state"] = "served";
    if (contents == null) return;
    this.tocSlot.replaceChildren(contents);
    this.contentsButton.hidden = contents.querySelector("a[data-heading]") === null;
  }

  // Where the served page list was scrolled to (to the page's row), kept once the
  // pages' screen stands in the served one's place.
  private servedListScroll = 0;
  keepServedListScroll(): void {
    if (this.servedListScroll > 0) this.navSlot.scrollTop = this.servedListScroll;
    this.servedListScroll = 0;
  }

  // The undo key right after "+" takes the new page back; false when it did nothing.
  undoKey(): boolean {
    return undoNewPage(this.steps);
  }

  // Narrow windows keep the navigation in a drawer behind the "Pages" button.
  static narrow(): boolean {
    return window.matchMedia("(max-width: 900px)").matches;
  }

  get drawerOpen(): boolean {
    return this.root.dataset["drawer"] === "open";
  }

  // The drawer opens at the current page's row.
  setDrawer(open: boolean): void {
    if (open) this.root.dataset["drawer"] = "open";
    else delete this.root.dataset["drawer"];
    this.navButton.setAttribute("aria-expanded", String(open));
    if (open) {
      releaseRunMarks(this.navSlot);
      this.setContents(false);
      this.revealCurrent();
    }
  }

  // Escape, wherever the focus is: closes the drawer or the contents; false when
  // neither was open.
  closeDrawers(): boolean {
    if (!this.drawerOpen && !this.contentsOpen) return false;
    this.setDrawer(false);
    this.setContents(false);
    return true;
  }

  get contentsOpen(): boolean {
    return this.root.dataset["contents"] === "open";
  }

  // The page's contents under the top bar, where the window shows no contents column.
  setContents(open: boolean): void {
    if (open === this.contentsOpen) return;
    if (open) {
      this.setDrawer(false);
      this.root.dataset["contents"] = "open";
      if (this.toc !== undefined) markReading(this.toc);
    } else delete this.root.dataset["contents"];
    this.contentsButton.setAttribute("aria-expanded", String(open));
  }

  get currentPage(): string | undefined {
    return this.page?.id;
  }

  // The page the failure shown is about, when one is shown.
  get missingPage(): string | undefined {
    return this.missing?.key;
  }

  // The page the address names: the one drawn, or one asked for and still on its way.
  // A step's answer that follows the reader's page looks here, so it neither goes back
  // to a page the reader has just left nor misses one they are going to.
  private addressedPage(): string | undefined {
    const place = placeOf(window.location.pathname);
    if (place.kind !== "document" || place.document !== this.document) return this.page?.id;
    return place.page ?? this.page?.id;
  }

  // The blocks of the page shown, with the lines of its file each stands on.
  shownBlocks(): PageView["blocks"] {
    return this.page?.blocks ?? [];
  }

  get outline(): BookOutline | undefined {
    return this.book;
  }

  // The favourites stay as they were when the caller does not know them.
  showBook(book: BookOutline, favorites: string[] = this.favorites, reading?: Reading | null, folds?: Folds): void {
    this.book = book;
    viewBookShown(book);
    questionsBookShown(this.document, book);
    if (folds !== undefined) {
      this.folds = folds;
      this.applyFolds();
    }
    this.knowReading(reading);
    this.favorites = favorites;
    this.drawNavigation();
    this.drawPager();
    this.markGlossary();
    if (this.missing !== undefined) this.drawMissing(this.missing.message, this.missing.key);
    const article = this.pageSlot.querySelector<HTMLElement>("article.page");
    if (article !== null && this.page !== undefined) this.noteArchived(article, this.page.id);
  }

  // The note above a page of the archive, under its menu, says which folder it was
  // archived with as the book known now says: the page may be drawn before the outline
  // that lists the archive comes (a large book's outline answers later than a page), and
  // that outline brings the note. A note standing for the same folder is kept as it is
  // (its Restore may be on its way).
  private noteArchived(article: HTMLElement, key: string): void {
    const note = this.book === undefined || !key.startsWith("archive/") ? undefined : archivedNote(this.book, key, this.steps);
    const standing = article.querySelector<HTMLElement>(":scope > .archived-note");
    const menu = article.querySelector(":scope > .page-menu");
    if (note === undefined) standing?.remove();
    else if (standing === null && menu !== null) menu.after(note);
    else if (standing === null) article.prepend(note);
    else if (standing.dataset["archivedFolder"] !== note.dataset["archivedFolder"]) standing.replaceWith(note);
  }

  // Whether the page just drawn stands at the place the human left: then its draw
  // keeps that scroll instead of going to the address's heading or the top. Asked once.
  takesPlaceBack(): boolean {
    const taken = this.placeTaken;
    this.placeTaken = false;
    return taken;
  }

  // Where the human left the document, as the server says when it is first opened here
  // (a later word of it is the reader's own moves, not a place to go back to).
  knowReading(reading: Reading | null | undefined): void {
    if (this.left.known) return;
    this.left.known = true;
    this.left.reading = reading ?? undefined;
    void this.restoreReading();
  }

  // A page fetched again after another file of the book changed, whose view is the one
  // drawn, is not drawn anew: the reader's selection, the open folds and the focus stay.
  // True when `page` was kept so.
  keepShown(page: PageView): boolean {
    const shown = this.page;
    if (shown === undefined || shown.id !== page.id || this.pageSlot.dataset["state"] !== "ready") return false;
    if (JSON.stringify(shown) !== JSON.stringify(page)) return false;
    this.page = page;
    pageFileChanged(page.id, page.source, questionOf(page));
    // The page stands on screen as fetched, as after a drawing (the tests wait for it).
    performance.mark("zenip-page-shown", { detail: page.id });
    return true;
  }

  // Draws the page; resolves once its diagrams are drawn. Kept diagrams draw at once,
  // so a caller restoring the scroll position may do so as soon as this returns.
  showPage(page: PageView): Promise<void> {
    pageShown(this.document, page.id);
    this.page = page;
    this.missing = undefined;
    const drawn = drawPage(page);
    drawn.node.prepend(pageMenu(page.id, this.steps, page.file_label));
    this.noteArchived(drawn.node, page.id);
    enablePageEditing(drawn.node, page, () => this.steps.refresh(), () => this.book?.properties ?? []);
    pageFileChanged(page.id, page.source, questionOf(page));
    mountProgressBlocks(drawn.node, this.document);
    mountReview(drawn.node, this.document, page);
    hideGlossaryPopover();
    const before = this.pageSlot.querySelector<HTMLElement>("article.page");
    const refocus = before !== null && before.dataset["page"] === page.id ? keepEmbedEdits(before, drawn.node) : undefined;
    if (before !== null && before.dataset["served"] !== undefined && before.dataset["page"] === page.id) {
      keepServedParts(before, drawn.node);
      keepServedPager(before, drawn.node);
      keepServedDiagramRoom(before, drawn.node);
    }
    this.pageSlot.replaceChildren(drawn.node);
    reservePictureRooms(drawn.node);
    watchPartHeights(drawn.node);
    refocus?.();
    this.markGlossary();
    drawLigatures(drawn.node);
    this.applyFolds();
    // After "+" the new page's title takes the typing, in view of the drawer's reader too.
    if (offerTitleTyping(drawn.node, this.steps, page.id, () => undoNewPage(this.steps))) this.setDrawer(false);
    this.pageSlot.dataset["page"] = page.id;
    this.pageSlot.dataset["state"] = "ready";
    this.toc = drawToc(page.toc);
    drawLigatures(this.toc);
    this.tocSlot.replaceChildren(this.toc);
    this.contentsButton.hidden = page.toc.length === 0;
    this.setContents(false);
    this.drawPager();
    this.markCurrentInNavigation();
    const finished = drawn.finish();
    conversationsPageShown(this.document, page, drawn.node, finished);
    if (this.left.drawn === undefined) {
      this.left.drawn = finished;
      this.left.unmoved = conversationsUnmoved();
      void this.restoreReading();
    } else this.reporter.soon();
    this.markReading();
    // Lets the budget test read when the page stood on screen.
    performance.mark("zenip-page-shown", { detail: page.id });
    return finished;
  }

  // `key`: the page that could not be shown; one whose folder went to the archive is
  // said in words, with Restore, once the book is known.
  showFailure(message: string, key?: string): void {
    this.page = undefined;
    this.missing = key === undefined ? undefined : { key, message };
    this.drawMissing(message, key);
    this.tocSlot.replaceChildren();
    this.contentsButton.hidden = true;
    this.setContents(false);
  }

  private drawMissing(message: string, key: string | undefined): void {
    const note = this.book === undefined || key === undefined ? undefined : archivedNote(this.book, key, this.steps);
    this.pageSlot.dataset["state"] = note === undefined ? "failed" : "archived";
    if (key === undefined) delete this.pageSlot.dataset["page"];
    else this.pageSlot.dataset["page"] = key;
    this.pageSlot.replaceChildren(note ?? el("div", { class: "failure", role: "alert" }, message));
  }

  private applyFolds(): void {
    const article = this.pageSlot.querySelector<HTMLElement>("article.page");
    if (article !== null && this.page !== undefined) applyFolds(article, this.folds[this.page.id]);
  }

  // What the reporter tells the server: the page shown, its ancestors and its article.
  private readingShown(): { page: string; above: string[]; article: HTMLElement } | undefined {
    const article = this.pageSlot.querySelector<HTMLElement>("article.page");
    if (!this.root.isConnected || this.page === undefined || this.book === undefined || article === null) return undefined;
    return { page: this.page.id, above: aboveOf(this.book, this.page.id), article };
  }

  // Where the reader stands in the page shown, for Back and Forward to bring it back
  // to; undefined while no page stands drawn.
  placeShown(): EntryPlace | undefined {
    const article = this.pageSlot.querySelector<HTMLElement>("article.page");
    if (this.page === undefined || article === null || this.pageSlot.dataset["state"] !== "ready") return undefined;
    return { document: this.document, page: this.page.id, ...placeNow(article) };
  }

  // The page just drawn for a Back or Forward stands where it was left: at once, and
  // again once its diagrams are drawn, unless the reader moved meanwhile (as the first
  // page goes back to the place left, restoreReading).
  returnTo(place: EntryPlace, drawn: Promise<void>): void {
    const article = this.pageSlot.querySelector<HTMLElement>("article.page");
    if (article === null) return;
    const reading = { scroll: place.scroll, ...(place.place === undefined ? {} : { place: place.place }) };
    scrollToReading(article, reading);
    holdReading(article, reading);
    const moved = readerMoves();
    void Promise.all([drawn, picturesCome(article)]).then(() => {
      moved.stop();
      if (!moved.happened && article.isConnected) scrollToReading(article, reading);
    });
  }

  // The first page drawn goes back to where the human left it, once both it and the
  // reading are here: the block at the top and the conversation beside it. An address
  // with a heading in it, or another page than the one left, keeps its own place.
  private async restoreReading(): Promise<void> {
    const { known, reading, drawn, unmoved, done } = this.left;
    if (done || !known || drawn === undefined) return;
    this.left.done = true;
    const article = this.pageSlot.querySelector<HTMLElement>("article.page");
    const back =
      article === null ? undefined : readingToRestore(reading, { page: this.page?.id, hash: window.location.hash, openedOnThread });
    // The place is taken back as soon as the text stands, in the frame it is first
    // shown, not once its diagrams are drawn: they grow in place while the block at the
    // top edge is held where it stands (place_hold.ts). A reader who moved the page
    // already (the page the server drew stood at the place from its first frame) keeps
    // the place moved to.
    const early = readerMovedSinceLoad();
    if (back !== undefined && article !== null) {
      if (!early) {
        scrollToReading(article, back);
        holdReading(article, back);
      }
      this.placeTaken = true;
      if (!early) keepPlaceUnderTopBar(article, back);
    }
    const moved = readerMoves();
    await Promise.all([drawn, article === null ? undefined : picturesCome(article)]);
    if (back !== undefined && article !== null) {
      // Where the place could not be held (a block above it that grew across the top
      // edge), it is found again in the drawn layout, unless the reader moved meanwhile.
      if (!early && !moved.happened && !readerMovedSinceLoad() && article.isConnected) scrollToReading(article, back);
      moved.stop();
      // The conversation comes back beside this page, where it was left.
      restoreBeside(this.document, back, (id) => openConversation(this.document, id, unmoved, true));
      if (back.conversation != null && back.conversation !== "new" && unmoved()) {
        await whenThreadOpen(back.conversation, 5000);
        // The panel beside the page narrows its text, which moves the blocks: the place
        // is found again in the layout it was left in.
        if (article.isConnected) scrollToReading(article, back);
        await restoreScrollBeside(back);
        // What stands around the page settles in the frames after the panel opened and
        // may still move the blocks by a fraction of a pixel: the place is found once
        // more in the settled layout, or the reader comes back a pixel off.
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        if (article.isConnected) scrollToReading(article, back);
      }
    } else moved.stop();
    this.reporter.hold(false);
    // For whoever waits on the page (its tests): the place left is back.
    performance.mark("zenip-reading-restored");
  }

  // The terms of the glossary in the page shown, once both the page and the book are here.
  private markGlossary(): void {
    const content = this.pageSlot.querySelector<HTMLElement>("article.page > .page-content");
    if (this.book === undefined || this.page === undefined || content === null) return;
    markGlossary(content, this.book, this.page.id, pageHref(this.document));
    markBrokenLinks(content, this.book, this.page.id, this.document);
  }

  markReading(): void {
    if (this.toc !== undefined) markReading(this.toc);
  }

  // "Show in the page list": the list unfolded down to the open page, its row in view
  // and lit up (the drawer opens for it in a narrow window).
  revealInList(): boolean {
    if (this.page === undefined) return false;
    if (BookScreen.narrow()) this.setDrawer(true);
    this.navSlot.querySelector("[data-lit]")?.removeAttribute("data-lit");
    this.revealed = undefined;
    this.revealCurrent();
    this.currentLink()?.setAttribute("data-lit", "");
    return true;
  }

  // "Move the page to …": asks for a folder and moves the open page there.
  moveOpenPage(): boolean {
    const page = this.page?.id;
    if (page === undefined || this.book === undefined) return false;
    void movePageTo(this.steps, page);
    return true;
  }

  focusNavigation(): void {
    if (BookScreen.narrow()) this.setDrawer(true);
    const current = this.navSlot.querySelector<HTMLElement>('a[aria-current="page"]');
    // Focusing brings the open drawer's style up to date, so its link takes the focus.
    current?.focus();
  }

  // Moving the mark is cheaper than drawing a large book's navigation again.
  private markCurrentInNavigation(): void {
    const nav = this.navSlot.querySelector("nav.book-nav");
    if (nav === null || this.page === undefined) {
      this.drawNavigation();
      return;
    }
    // Every row of the page that was current loses its mark (a pinned page stands in
    // Favorites too), and every row of the page shown takes it, as a drawing marks them.
    const left = nav.querySelector<HTMLElement>('.nav-list a.nav-page[aria-current="page"]')?.dataset["page"];
    openedInList(nav, left, this.page.id);
    for (const marked of nav.querySelectorAll('a[aria-current="page"]')) marked.removeAttribute("aria-current");
    const id = CSS.escape(this.page.id);
    for (const pinned of nav.querySelectorAll(`a[data-favorite-row="${id}"], a[data-favorite-child="${id}"]`)) {
      pinned.setAttribute("aria-current", "page");
    }
    const link = this.currentLink();
    if (link === undefined) return;
    link.setAttribute("aria-current", "page");
    if (this.revealed !== this.page.id) this.revealCurrent();
  }

  private currentLink(): HTMLAnchorElement | undefined {
    const current = this.page?.id;
    if (current === undefined) return undefined;
    return Array.from(this.navSlot.querySelectorAll<HTMLAnchorElement>("nav.book-nav > .nav-list a.nav-page")).find(
      (candidate) => candidate.dataset["page"] === current,
    );
  }

  // The current page's row in view of the navigation, its folders open: a page reached
  // by its address, a link or a search may stand far down a large book's list. Only the
  // navigation scrolls, never the window.
  private revealCurrent(): void {
    const link = this.currentLink();
    if (link === undefined) return;
    this.revealed = this.page?.id;
    for (let up = link.closest("details"); up !== null; up = up.parentElement?.closest("details") ?? null) up.open = true;
    this.placeRow(link);
    this.holdRowInView(link);
  }

  private placeRow(link: HTMLElement): void {
    const box = link.getBoundingClientRect();
    const slot = this.navSlot.getBoundingClientRect();
    const top = Math.max(slot.top, 0);
    const bottom = Math.min(slot.bottom, window.innerHeight);
    if (box.top >= top && box.bottom <= bottom) return;
    this.navSlot.scrollTop += box.top - top - (bottom - top) / 3;
  }

  // A long list's runs are laid out only as they come near the view (nav_runs.ts), each
  // then taking its real room instead of the room its rows were guessed at, which moves
  // the rows below it: the row is brought back into view as they are, until the reader
  // moves the list, or another row is revealed.
  private rowWatch: (() => void) | undefined;
  private holdRowInView(link: HTMLElement): void {
    this.rowWatch?.();
    this.rowWatch = undefined;
    const runs = this.navSlot.querySelectorAll(".nav-run");
    if (runs.length === 0 || typeof ResizeObserver === "undefined") return;
    const moves = ["wheel", "touchstart", "keydown", "pointerdown"] as const;
    const stop = (): void => {
      watch.disconnect();
      for (const kind of moves) this.navSlot.removeEventListener(kind, stop);
      if (this.rowWatch === stop) this.rowWatch = undefined;
    };
    const watch = new ResizeObserver(() => {
      if (!link.isConnected || link !== this.currentLink()) stop();
      else this.placeRow(link);
    });
    for (const run of runs) watch.observe(run);
    for (const kind of moves) this.navSlot.addEventListener(kind, stop, { passive: true });
    this.rowWatch = stop;
  }

  private drawNavigation(): void {
    if (this.book === undefined) return;
    const scroll = this.navSlot.scrollTop;
    // Before the first page has come, the row marked is that of the page on its way.
    const current = this.page?.id ?? this.addressedPage() ?? this.book.home;
    const nav = drawNavigation(this.book, pageHref(this.document), current, this.steps);
    // A list that comes out the same stays: most changes of a book leave its list as it
    // was, and a row or button replaced between the press and the release under the
    // pointer would swallow the click. Its handlers ask the host for the book they act on.
    // The list the server drew (holdServed) gives way to this one in the same frame: it
    // differs in being the server's, so it is replaced.
    const shown = this.navSlot.firstElementChild;
    // The rows whose steps the reader had reached have them in the new list too.
    if (shown !== null) makeStepsAsIn(shown, nav);
    const menu = shown === null ? undefined : openMenuIn(shown);
    if (menu !== undefined) reopenMenu(nav, menu);
    if (shown === null || this.navSlot.childElementCount !== 1 || !sameList(shown, nav)) {
      if (shown !== null) keepRunHeights(shown, nav);
      this.navSlot.replaceChildren(nav);
      if (menu !== undefined) refocusMenu(nav, menu);
    }
    this.navSlot.scrollTop = scroll;
    // A list drawn again for the same page keeps where the reader scrolled it.
    if (this.revealed !== this.page?.id) this.revealCurrent();
  }

  private drawPager(): void {
    const article = this.pageSlot.querySelector("article.page");
    if (this.book === undefined || this.page === undefined || article === null) return;
    const next = pager(this.document, neighboursOf(this.book, this.page.id));
    const shown = article.querySelector(":scope > nav.pager");
    if (shown?.isEqualNode(next)) return;  // kept, as the list is: a click on it stays whole
    shown?.remove();
    article.appendChild(next);
  }
}
