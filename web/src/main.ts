// The application: one page that shows the sessions, a session's documents or a
// document on one of its pages, chosen by the address (history API, so links and
// reloads land on the same page), kept up to date through the server's channel.
import "./controls.css";
import "./app.css";
import { AgentPanel } from "./agents/panel";
import { call, dropEarlyAnswers, getDocument, getOpeningDocument, getPage, listSessions, MethodError, questionOf } from "./api";
import type { DocumentView, PageView, SessionResult, StartPlaces } from "./generated/records";
import { isAppPath, pathOf, placeOf } from "./address";
import type { Place } from "./address";
import { Channel } from "./channel";
import { on, serverEvents } from "./events";
import type { EventOf } from "./events";
import {
  conversationsSession,
  openConversation,
  refreshConversations,
  startConversations,
} from "./comments/conversations";
import { fetchMermaidEarly, forgetDrawings } from "./diagrams";
import { byId, el } from "./dom";
import { boxDrawn, floatDock } from "./float_dock";
import { startContentsFit } from "./contents_fit";
import { Latest } from "./latest";
import type { Current } from "./latest";
import { forgetCursors } from "./follow";
import { setListeners } from "./comments/listeners";
import { documentEventKinds, sessionEventKinds } from "./event_kinds";
import { installKeys } from "./keys";
import { forgetLinkKinds, holdPreviews } from "./links/link_cards";
import { installMenu } from "./menu";
import { installRouting, scrollToHash } from "./routing";
import { followGrowthAbove, readerMovedSinceLoad } from "./place_hold";
import { measurePlacesWith, placeToReturnTo, replaceAddress } from "./history_places";
import { installSearchPalette } from "./search/palette";
import { installBranchLinks } from "./peek/panel";
import { updateQueueBlocks } from "./queues/queue_block";
import { refreshPermissions, showPermissionsOf, startPermissions } from "./permissions/index";
import { showQuestionsOf } from "./questions/waiting";
import { onThemeChange, loadThemeSetting, startTheme, themeSwitch } from "./theme";
import { facesLoaded, onReadingChange, readingLoaded, reloadReadingSettings, startAppearance } from "./appearance";
import { listsPage } from "./views/archived_note";
import { beingRenamed, inMovingFolder } from "./views/page_renames";
import { BookScreen, neighboursOf } from "./views/book";
import { drawDiagramDocument } from "./views/diagram_document";
import { drawSettings, lastSettingsTab } from "./settings/index";
import { forgetSettingValues } from "./settings/values";
import { notice } from "./views/page_steps";
import { firstOpenInTab, keptReading, noteDiagramInTab, pageToReopen } from "./views/reading_place";
import { drawHome } from "./views/home";
import { drawStart } from "./views/start";
import { keepShownTabInView, replaceTabs, Tabs } from "./views/tabs";
import { offerEveryTab } from "./views/tabs_menu";
import { sessionHeadParts } from "./views/session_head";
import { startInApp } from "./desktop/index";
import { startTabViews, tabKeyOf } from "./desktop/tab_views";
import { focusViewsOn, loadShortcuts } from "./shortcuts/bindings";
import { focusSwitch, focusViewsShown } from "./shortcuts/focus_views";
import { runAction } from "./shortcuts/run_action";
import { openWelcome } from "./tour/welcome";
import { startStorageWarning } from "./storage_warning";
import { startEditNotices } from "./editing/edit_notices";
import { followTopBarHeight } from "./top_bar";
import { afterPaint, whenIdle } from "./paint";
import { colourAhead, fetchGrammarsOf, keepServedColours } from "./highlight";
import { servedReading, servedSessionHead, takeServedPage } from "./views/served_page";

const view = byId("view");
// The row the server drew with a page (views/served_page.ts), or one of the pages' own.
const sessionHead = servedSessionHead() ?? el("div", { class: "session-head", id: "session-head", hidden: "" });
if (!sessionHead.isConnected) view.before(sessionHead);
const storageWarning = startStorageWarning(sessionHead);
startEditNotices(sessionHead);
const tabSlot = byId("tabs");
// The tabs the server drew with the page have their list from the start.
offerEveryTab(tabSlot);
const connection = byId("connection");

interface OpenDocument {
  id: string;
  view?: DocumentView | undefined;
  screen?: BookScreen | undefined;
  pages: Map<string, Promise<PageView>>;
  // The question numbers (api.ts) of the outline and the page drawn now: after changes
  // on disk an older answer may arrive after a newer one, and is then not drawn.
  drawn: { outline: number; page: number };
  // Settles once the page drawn last is at rest (see prefetchNeighbours).
  rest: Promise<void>;
  // Pages found gone (their fetch failed and the outline lists them nowhere): not asked
  // for again on every change of the book, until the outline lists them again.
  gone: Set<string>;
  // The refreshes begun after changes: one whose answers come once a newer change was
  // heard may still draw them, but says nothing of a page gone or refused.
  refreshes: Latest;
}

// What this page shows and what it has heard, in one place.
interface PageState {
  // The place the address names, as last shown.
  place: Place;
  // The document shown, with its pages asked for and drawn.
  open: OpenDocument | undefined;
  // The list of the sessions last taken, and the one on its way.
  sessions: SessionResult[] | undefined;
  sessionsLoading: Promise<SessionResult[]> | undefined;
  // The lists of the sessions asked for, counted, and the number of the one taken last.
  sessionsAsked: number;
  sessionsTaken: number;
  // The page and document the window's title names.
  shownTitle: string[];
  // A look at the reading place is queued for the next frame.
  scrollQueued: boolean;
  // Where closing the settings goes back to.
  beforeSettings: string;
  // The highest event number heard: a server that greets with a lower cursor lost them
  // (its store came back from a backup), and what the pages follow starts afresh.
  highestSeq: number;
}

// The first page drawn in this load, drawn where the reader has already scrolled the
// page the server drew (no place to go back to, no heading in the address): the
// reader's own scroll stays, the page is not put back at its top.
let firstDrawOfLoad = true;
function keepsEarlyScroll(): boolean {
  const first = firstDrawOfLoad;
  firstDrawOfLoad = false;
  return first && window.location.hash === "" && readerMovedSinceLoad() && window.scrollY > 0;
}

const state: PageState = {
  place: placeOf(window.location.pathname),
  open: undefined,
  sessions: undefined,
  sessionsLoading: undefined,
  sessionsAsked: 0,
  sessionsTaken: 0,
  shownTitle: [],
  scrollQueued: false,
  beforeSettings: "/",
  highestSeq: 0,
};

// Only the latest navigation counts: an answer for an older one is dropped.
const navigations = new Latest();
const tabs = new Tabs();
const tabViews = startTabViews();
const routing = installRouting(showOrHandOver, () => state.place);
const go = (path: string, replace = false): void => routing.go(path, replace);
// The document on screen: also the one a session's own address shows.
const agents = new AgentPanel(
  () => (state.place.kind === "document" ? state.place.document : state.place.kind === "session" ? state.open?.id : undefined),
  (document, page) => (state.open?.id === document ? state.open.view?.book?.pages.find((entry) => entry.id === page)?.title : undefined),
);
floatDock().append(agents.root);
followTopBarHeight();
const searchPalette = installSearchPalette({
  go: (path) => go(path),
  openConversation,
  shown: () => ({ document: state.place.kind === "document" ? state.place.document : undefined, session: tabs.session?.id }),
});
// The top bar's search button says that Ctrl+K searches, and opens the same box.
byId("top-search").addEventListener("click", () => {
  if (!searchPalette.isOpen) searchPalette.open();
});
installBranchLinks(() => (state.place.kind === "document" ? state.place.document : undefined));

function failureText(error: unknown): string {
  if (error instanceof MethodError) return error.message;
  return error instanceof Error ? error.message : String(error);
}

// The page starts saying "live" ("served", index.html, which turns it to "connecting"
// where no greeting comes); the channel's own states follow.
function setConnection(state: "connected" | "closed"): void {
  connection.dataset["state"] = state;
  connection.textContent =
    state === "connected" ? "live" : "Disconnected from zenip, reconnecting…";
}

// Every list of the sessions the server answers is the one the app's tab views follow,
// whatever this page shows: the views of sessions gone from it close. Lists asked for at
// once may be answered out of order; one asked before the list taken last is not taken,
// so an older list never brings back an ended session nor closes the view of a new one.
function loadSessions(fresh = false): Promise<SessionResult[]> {
  if (fresh || state.sessionsLoading === undefined) {
    state.sessionsAsked += 1;
    const mine = state.sessionsAsked;
    const loading: Promise<SessionResult[]> = listSessions().then((list) => {
      if (mine < state.sessionsTaken) return state.sessions ?? list;
      state.sessionsTaken = mine;
      state.sessions = list;
      tabViews?.stripDrawn(list.map((session) => `s:${session.id}`));
      return list;
    });
    loading.catch(() => {
      if (state.sessionsLoading === loading) state.sessionsLoading = undefined;
    });
    state.sessionsLoading = loading;
  }
  return state.sessionsLoading;
}

function drawTabs(): void {
  agents.show(tabs.session?.id);
  conversationsSession(tabs.session?.id);
  showTitle();
  if (tabs.session === undefined) {
    // The row and the tabs the server drew with the page stay until the sessions' list
    // says whose the document is (sessionRowOf): gone and back, the row would move the
    // text twice, and the tabs would blink.
    if (sessionHead.dataset["served"] !== undefined) return;
    tabSlot.replaceChildren();
    offerEveryTab(tabSlot);
    sessionHead.hidden = true;
    sessionHead.replaceChildren();
    return;
  }
  delete sessionHead.dataset["served"];
  replaceTabs(tabSlot, tabs.draw());
  offerEveryTab(tabSlot);
  keepShownTabInView(tabSlot);
  sessionHead.replaceChildren(...sessionHeadParts(tabs.session, () => go("/"), () => agents.offerStart()));
  sessionHead.dataset["session"] = tabs.session.id;
  sessionHead.hidden = false;
}

async function showTabsOf(sessionId: string | undefined): Promise<void> {
  showPermissionsOf(sessionId);
  if (sessionId === undefined) {
    tabs.session = undefined;
    drawTabs();
    return;
  }
  const list = state.sessions ?? (await loadSessions());
  tabs.session = list.find((session) => session.id === sessionId);
  drawTabs();
}

// --- documents

// Pages kept per document: enough for going back and forth, bounded for long readings.
const keptPages = 64;

function pageOf(document: OpenDocument, key: string | undefined): Promise<PageView> {
  const cacheKey = key ?? "";
  let pending = document.pages.get(cacheKey);
  if (pending === undefined) {
    pending = getPage(document.id, key);
    pending.catch(() => document.pages.delete(cacheKey));
  } else {
    document.pages.delete(cacheKey);
  }
  document.pages.set(cacheKey, pending);
  for (const oldest of document.pages.keys()) {
    if (document.pages.size <= keptPages) break;
    document.pages.delete(oldest);
  }
  return pending;
}

// The pages on either side of the one shown are fetched ahead once it is at rest (its
// diagrams drawn, the browser idle), and only while it is still the one shown
// with the book's order known: asked for while it is drawn, their answers take the
// connections, the server and the browser from the page the reader waits for.
function prefetchNeighbours(document: OpenDocument, key: string): void {
  void document.rest.then(() => {
    if (state.open === document && document.screen?.currentPage === key) fetchNeighbours(document, key);
  });
}

function fetchNeighbours(document: OpenDocument, key: string): void {
  const book = document.view?.book;
  if (book == null) return;
  const { previous, next } = neighboursOf(book, key);
  for (const neighbour of [next, previous]) {
    // Their code's grammars, and their code coloured, once the browser is idle: not in
    // the turns that still draw around the page shown.
    if (neighbour !== undefined) void pageOf(document, neighbour.id).then((page) => whenIdle().then(() => colourAhead(page.blocks)), () => undefined);
  }
}

// Settles once the page just drawn has its diagrams drawn (`drawn`, failed or not) and
// the browser is idle. Its pictures are not waited for: one whose host never answers
// would hold back for good what waits for the page at rest.
function atRest(drawn: Promise<void>): Promise<void> {
  return drawn.catch(() => undefined).then(whenIdle);
}

// The window's title (the app's tab shows it): the page and its document, or the
// session's own title when it has one.
function showTitle(): void {
  const own = tabs.session?.title;
  const parts = own !== undefined && own !== "" ? [own] : state.shownTitle;
  window.document.title = [...parts, "zenip"].join(" · ");
}

function titleWith(page: string | undefined, document: DocumentView | undefined): void {
  state.shownTitle = [page, document?.title].filter((part): part is string => part !== undefined && part !== "");
  showTitle();
}

// No preview is asked between a move and its page drawn (link_cards.ts).
// Nor is a link of the page looked up before the page drawn is at rest.
async function showDocument(id: string, given: string | undefined, mine: Current): Promise<void> {
  const release = holdPreviews();
  let rest: Promise<void> | undefined;
  try {
    rest = (await drawDocument(id, given, mine))?.rest;
  } finally {
    if (rest === undefined) release();
    else void rest.then(release);
  }
}

// The session's row of a document opened in this page, drawn as soon as the list of the
// sessions says which session holds it; resolves once drawn (or known to have none).
function sessionRowOf(opened: OpenDocument, id: string): Promise<void> {
  const list = state.sessions !== undefined ? Promise.resolve(state.sessions) : loadSessions();
  return list.then(
    (known) => {
      const own = known.find((session) => session.documents.some((document) => document.id === id));
      if (own === undefined && sessionHead.dataset["served"] !== undefined) {
        delete sessionHead.dataset["served"];
        drawTabs();
      }
      if (state.open !== opened || own === undefined || tabs.session?.id === own.id) return;
      return showTabsOf(own.id);
    },
    () => undefined,
  );
}

// Whether the document has pages to ask for: a diagram has none, and asked for one it
// answers an error. Known from its outline once that came, else from the list of the
// sessions (asked for beside the first page); a document neither names is asked.
async function holdsPages(id: string, known: DocumentView | undefined): Promise<boolean> {
  const outline = known ?? (state.open?.id === id ? state.open.view : undefined);
  if (outline !== undefined) return outline.book != null;
  const list = state.sessions ?? (await loadSessions().catch(() => []));
  const format = list.flatMap((session) => session.documents).find((document) => document.id === id)?.format;
  return format === undefined || format === "book";
}

// Resolves once the page is drawn, with its rest (see atRest); with nothing when none is.
async function drawDocument(id: string, given: string | undefined, mine: Current): Promise<{ rest: Promise<void> } | undefined> {
  let key = given;
  let known: DocumentView | undefined;
  let rowDrawn: Promise<void> = Promise.resolve();
  // The grammars of the code the server drew, fetched as the page opened (the server's
  // text stands meanwhile): the page is drawn with its code coloured, a second at most
  // after its other needs.
  let grammarsCome: Promise<void> = Promise.resolve();
  // A document a tab opens without a page opens where the human left it.
  if (state.open?.id !== id && key === undefined && firstOpenInTab(id)) {
    known = await getOpeningDocument(id).catch(() => undefined);
    if (!mine()) return undefined;
    const left = known?.book == null ? undefined : pageToReopen(known.book, known.reading ?? undefined);
    if (left !== undefined && left !== known?.book?.home) {
      key = left;
      replaceAddress(pathOf({ kind: "document", document: id, page: left }) + window.location.hash);
      state.place = placeOf(window.location.pathname);
    }
  }
  const pages = key !== undefined || (await holdsPages(id, known));
  if (!mine()) return undefined;
  if (state.open?.id !== id) {
    state.open = { id, pages: new Map(), rest: new Promise(() => undefined), drawn: { outline: 0, page: 0 }, gone: new Set(), refreshes: new Latest() };
    showQuestionsOf(id);
    const screen = new BookScreen(id, (page) =>
      go(pathOf(page === undefined ? { kind: "document", document: id } : { kind: "document", document: id, page })),
      () => void refreshOutline(id),
    );
    state.open.screen = screen;
    // The text the server drew stays on screen until the page is drawn in its place.
    const servedPlace = servedReading(id);
    const served = takeServedPage(id, key);
    if (served !== undefined) {
      screen.holdServed(served);
      keepServedColours(served);
      grammarsCome = fetchGrammarsOf(served);
    }
    view.replaceChildren(screen.root);
    followGrowthAbove();
    screen.keepServedListScroll();
    const opened = state.open;
    // The page is asked for first and the outline drawn after it: a large book's outline
    // takes longer to answer and to draw than the page the reader waits for.
    const firstPage = pages ? pageOf(opened, key).catch(() => undefined) : Promise.resolve(undefined);
    const outline = getOpeningDocument(id, known);
    // The session's row is drawn from the list of the sessions, asked for beside the
    // page, before the page is: drawn after the text it would push the text down.
    rowDrawn = sessionRowOf(opened, id);
    // The place left, where this tab knows it already (the document read above, the
    // tab's own last word of it before a reload, or the server's word of it in the HTML
    // it drew the page into), is taken back in the frame the page is first drawn in,
    // not once the outline comes: drawn at the top meanwhile, the page would jump.
    const kept = known === undefined ? (keptReading(id) ?? servedPlace) : undefined;
    if (known !== undefined) screen.knowReading(known.reading);
    else if (kept !== undefined) screen.knowReading(kept);
    // The place the server knows is taken as soon as the outline brings it, so that a
    // page drawn after it is drawn there.
    void outline.then((document) => {
      if (state.open === opened) screen.knowReading(document.reading);
    }, () => undefined);
    // The page list is drawn as the reader's settings say (the plan progress beside
    // each page): not before they are read; and after the first page's text stood on
    // screen, since drawing a large book's list holds the browser for a while.
    // Text the server drew stands on screen already.
    const textShown = served !== undefined ? undefined : firstPage.then((page) => (page === undefined ? undefined : afterPaint()));
    void Promise.all([outline, firstPage, readingLoaded(), textShown]).then(
      ([document]) => {
        if (state.open !== opened) return;
        // A refresh asked for later may have drawn the outline already.
        if (questionOf(document) > opened.drawn.outline) {
          opened.drawn.outline = questionOf(document);
          opened.view = document;
          if (document.book == null) {
            noteDiagramInTab(id);
            opened.screen = undefined;
            view.replaceChildren(drawDiagramDocument(document));
            titleWith(undefined, document);
          } else {
            screen.showBook(document.book, document.favorites ?? [], document.reading, document.folds ?? {});
            agents.titlesKnown();
            if (screen.currentPage !== undefined) prefetchNeighbours(opened, screen.currentPage);
          }
        }
        tabs.activate(document.id);
        void showTabsOf(document.session_id ?? undefined);
      },
      (error: unknown) => {
        if (state.open === opened) screen.showFailure(failureText(error));
      },
    );
  }
  const current = state.open;
  const screen = current.screen;
  if (screen === undefined || !pages) return undefined;
  try {
    const page = await pageOf(current, key);
    // No page is drawn before the reader's settings are known (pictures of other hosts),
    // nor before the faces its text is set in are loaded (they would wrap it anew), nor
    // before the session's row above it.
    await Promise.all([readingLoaded(), facesLoaded(page), rowDrawn]);
    await Promise.race([grammarsCome, new Promise((done) => setTimeout(done, 1000))]);
    if (!mine() || current.screen !== screen) return undefined;
    current.drawn.page = questionOf(page);
    const drawn = screen.showPage(page);
    current.rest = atRest(drawn);
    focusViewsShown(id, focusViewsOn());
    // Back or Forward to the page: where it was left; else the place the document was
    // left at, the address's heading or the top.
    const back = placeToReturnTo(id, page.id);
    const taken = screen.takesPlaceBack();
    const early = keepsEarlyScroll();
    if (back !== undefined) screen.returnTo(back, drawn);
    else if (!taken && !early) scrollToHash();
    titleWith(page.title, current.view);
    prefetchNeighbours(current, page.id);
    return { rest: current.rest };
  } catch (error) {
    if (!mine() || current.screen !== screen) return undefined;
    // A diagram document answers page.get with an error; its own view replaces this.
    if (current.view !== undefined && current.view.book == null) return undefined;
    const book = current.view?.book;
    if (key !== undefined && book != null && !listsPage(book, key)) current.gone.add(key);
    screen.showFailure(failureText(error), key);
  }
  return undefined;
}

// The book's outline alone fetched and drawn again (after a page step in its archive).
async function refreshOutline(id: string): Promise<void> {
  const document = await getDocument(id).catch(() => undefined);
  const current = state.open;
  if (document === undefined || current?.id !== id || questionOf(document) < current.drawn.outline) return;
  current.drawn.outline = questionOf(document);
  current.view = document;
  if (document.book != null) current.screen?.showBook(document.book, document.favorites ?? [], document.reading, document.folds ?? {});
}

// The document changed on disk: its outline and the shown page are fetched again and
// drawn where the reader was. `redraw`: "when changed" keeps a shown page whose view came
// back the same (another file of the book changed); after a change of the reader's
// settings or theme the same view draws differently, so it is drawn "always".
type Redraw = "always" | "when changed";
async function refreshDocument(redraw: Redraw = "always"): Promise<void> {
  const current = state.open;
  if (current === undefined) return;
  const mine = navigations.watch();
  // A newer change was heard since this refresh began: the refresh begun for it reads
  // the outline again, and it alone says what became of the shown page.
  const latest = current.refreshes.begin();
  const overtaken = (): boolean => !latest();
  current.pages.clear();
  const screen = current.screen;
  // The page the address names: a page the reader is going to wins over the one still shown.
  const key = state.place.kind === "document" && state.place.document === current.id ? state.place.page : screen?.currentPage;
  const outline = getDocument(current.id);
  try {
    // The outline comes first: a page it no longer lists (moved, archived or deleted on
    // disk before the server's word of it arrived) is not asked for by its old key.
    const document = await outline;
    if (state.open !== current) return;
    // What the page heard while the outline was on its way holds over it: an outline
    // read before a page went to the archive still lists the page.
    const gone = key !== undefined && current.gone.has(key);
    // A page whose folder is being moved is not asked for by its old key.
    const renaming = key !== undefined && inMovingFolder(current.id, key);
    const listed = document.book == null || key === undefined || listsPage(document.book, key);
    // A page whose own step gives it a new key (its answer still on the way) stays shown
    // as it is, and is not asked for by the key the outline no longer lists.
    const unlisted = !listed && !beingRenamed(current.id, key);
    // The address went on while the outline was on its way (the page renamed under the
    // reader, or another page chosen): the page it names now is asked for by its own
    // drawing, and the old key is not asked for at all.
    const addressed = state.place.kind === "document" && state.place.document === current.id ? state.place.page : screen?.currentPage;
    const left = addressed !== key;
    const page = screen === undefined || gone || renaming || !listed || left ? undefined : await pageOf(current, key);
    if (state.open !== current) return;
    // A refresh asked for before another that is drawn already draws nothing older.
    const newerOutline = questionOf(document) > current.drawn.outline;
    const newerPage = page !== undefined && questionOf(page) > current.drawn.page;
    if (newerOutline) {
      current.drawn.outline = questionOf(document);
      current.view = document;
    }
    const scroll = window.scrollY;
    if (document.book == null) {
      if (newerOutline) view.replaceChildren(drawDiagramDocument(document));
    } else if (screen !== undefined) {
      if (newerOutline) screen.showBook(document.book, document.favorites ?? [], document.reading, document.folds ?? {});
      // A reader who went to another page meanwhile keeps it; its own fetch shows it.
      if (page !== undefined && mine() && newerPage) {
        current.drawn.page = questionOf(page);
        if (redraw === "always" || !screen.keepShown(page)) void screen.showPage(page);
      }
      // A page that was gone and is listed again (restored) is fetched once more; one
      // still shown that went to the archive says so (a folder's with Restore). An
      // overtaken refresh leaves that to the newer one, which reads a newer outline.
      const deciding = mine() && !overtaken();
      if (gone && listsPage(document.book, key) && deciding) {
        current.gone.delete(key);
        void refreshDocument(redraw);
      } else if (gone && deciding && (screen.currentPage === key || screen.missingPage === key)) {
        // Also once it said the book has no such page: the change on disk can be heard
        // before the word that the page went to the archive.
        screen.showFailure(`${key} went to the archive`, key);
      } else if (unlisted && !gone && !renaming && deciding && screen.currentPage === key) {
        screen.showFailure(`the book has no page \`${key}\``, key);
      }
    }
    window.scrollTo(0, scroll);
    screen?.markReading();
  } catch (error) {
    if (state.open !== current || !mine() || overtaken()) return;
    const document = await outline.catch(() => undefined);
    if (state.open !== current || !mine() || overtaken()) return;
    const book = document?.book;
    // A page given a new key whose answer is still on the way stays shown: the answer
    // shows it under the new key.
    const renamed = key !== undefined && beingRenamed(current.id, key);
    if (document !== undefined && book != null && (renamed || !listsPage(book, key))) {
      if (key !== undefined && !renamed) current.gone.add(key);
      if (questionOf(document) > current.drawn.outline) {
        current.drawn.outline = questionOf(document);
        current.view = document;
        screen?.showBook(book, document.favorites ?? [], document.reading, document.folds ?? {});
      }
    }
    if (!renamed) screen?.showFailure(failureText(error), key);
  }
}

// --- places

// An open book of the sessions: the start page's folder field lists folders through it.
function openBook(list: SessionResult[]): string | undefined {
  for (const session of list) {
    const book = session.documents.find((document) => !document.closed && document.format === "book");
    if (book !== undefined) return book.id;
  }
  return undefined;
}

async function showHome(mine: Current): Promise<void> {
  state.open = undefined;
  showQuestionsOf(undefined);
  tabs.session = undefined;
  showPermissionsOf(undefined);
  drawTabs();
  titleWith(undefined, undefined);
  try {
    const [list, start] = await Promise.all([
      loadSessions(true),
      call("start.places").catch((): StartPlaces => ({ places: [] })),
    ]);
    if (!mine()) return;
    view.replaceChildren(drawHome(list, drawStart(start.places, goToDocument, openBook(list))));
  } catch (error) {
    if (mine()) view.replaceChildren(el("main", { class: "failure", role: "alert" }, failureText(error)));
  }
}

async function showSettings(tab: string | undefined, mine: Current): Promise<void> {
  state.open = undefined;
  tabs.session = undefined;
  drawTabs();
  titleWith(undefined, undefined);
  try {
    await drawSettings(mine, view, tab, goToDocument);
  } catch (error) {
    if (mine()) view.replaceChildren(el("main", { class: "failure", role: "alert" }, failureText(error)));
  }
}

async function showSession(id: string, mine: Current): Promise<void> {
  try {
    const list = await loadSessions(true);
    if (!mine()) return;
    const session = list.find((entry) => entry.id === id);
    if (session === undefined) {
      state.open = undefined;
      view.replaceChildren(el("main", { class: "failure", role: "alert" }, `unknown session \`${id}\``));
      return;
    }
    tabs.session = session;
    showPermissionsOf(session.id);
    const first = tabs.opening();
    if (first === undefined) {
      state.open = undefined;
      drawTabs();
      view.replaceChildren(el("main", { class: "home-empty" }, `${session.name} shows no document.`));
      return;
    }
    tabs.activate(first);
    drawTabs();
    await showDocument(first, undefined, mine);
  } catch (error) {
    if (mine()) view.replaceChildren(el("main", { class: "failure", role: "alert" }, failureText(error)));
  }
}

function show(): Promise<void> {
  const mine = navigations.begin();
  if (state.place.kind !== "settings") state.beforeSettings = pathOf(state.place);
  state.place = placeOf(window.location.pathname);
  switch (state.place.kind) {
    case "home":
      return showHome(mine);
    case "settings":
      return showSettings(state.place.tab, mine);
    case "welcome":
      state.open = undefined;
      tabs.session = undefined;
      drawTabs();
      return openWelcome(view, mine, (id) => go(pathOf({ kind: "document", document: id }), true));
    case "session":
      return showSession(state.place.session, mine);
    case "document":
      if (state.place.document !== tabs.active) {
        tabs.activate(state.place.document);
        drawTabs();
      }
      return showDocument(state.place.document, state.place.page, mine);
  }
}

// In an app's tab view a place whose tab another view owns is shown there, and this
// page's address goes back to what it shows.
async function showOrHandOver(): Promise<void> {
  if (tabViews === undefined) return show();
  const next = placeOf(window.location.pathname);
  let list = state.sessions ?? (await loadSessions().catch(() => []));
  if (next.kind === "document" && !list.some((s) => s.documents.some((d) => d.id === next.document))) {
    list = await loadSessions(true).catch(() => list);
  }
  if (tabViews.showsHere(tabKeyOf(next, list), window.location.href, next.kind === "document")) return show();
  replaceAddress(pathOf(state.place));
}

// The place Back and Forward come back to: that of the page the address named while it
// stood drawn, not of one still on its way.
measurePlacesWith(() => {
  const place = state.place;
  const shown = state.open?.screen?.placeShown();
  if (place.kind !== "document" || shown === undefined || shown.document !== place.document) return undefined;
  return place.page === undefined || place.page === shown.page ? shown : undefined;
});

function goToDocument(id: string): void {
  go(pathOf({ kind: "document", document: id }));
}

// --- prefetching, reading place, keys, menu

// A page of the open document is fetched as soon as the pointer rests on a link to it.
document.addEventListener("pointerover", (event) => {
  const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
  if (!(link instanceof HTMLAnchorElement) || state.open?.screen === undefined) return;
  const url = new URL(link.href);
  if (!isAppPath(url)) return;
  const target = placeOf(url.pathname);
  if (target.kind === "document" && target.document === state.open.id && target.page !== undefined) {
    void pageOf(state.open, target.page).catch(() => undefined);
  }
});

window.addEventListener(
  "scroll",
  () => {
    if (state.scrollQueued) return;
    state.scrollQueued = true;
    window.requestAnimationFrame(() => {
      state.scrollQueued = false;
      state.open?.screen?.markReading();
    });
  },
  { passive: true },
);

function showNeighbourPage(step: "next" | "previous"): void {
  const book = state.open?.view?.book;
  const key = state.open?.screen?.currentPage;
  if (book == null || key === undefined || state.open === undefined) return;
  const neighbour = neighboursOf(book, key)[step];
  if (neighbour !== undefined) go(pathOf({ kind: "document", document: state.open.id, page: neighbour.id }));
}

function showNeighbourTab(step: 1 | -1): void {
  const next = tabs.neighbour(step);
  if (next !== undefined && next !== tabs.active) goToDocument(next);
}

// The settings close: back to the place shown before them (home when there was none);
// a view of the app that shows them elsewhere is closed.
function closeSettings(): boolean {
  tabViews?.settingsClosed();
  if (state.place.kind === "settings") go(state.beforeSettings);
  return true;
}

function closeTab(): boolean {
  if (state.place.kind === "settings") return closeSettings();
  const next = tabs.closeActive(pathOf(state.place) + window.location.hash);
  if (next === false) return false;
  if (next === undefined) {
    tabViews?.noTabLeft();
    go("/");
  } else goToDocument(next);
  return true;
}

// The tab closed last comes back where it was; false when none is left to reopen.
function reopenTab(): boolean {
  const address = tabs.reopen();
  if (address === undefined) return false;
  go(address);
  return true;
}

// The app's Open Folder asks the server for a folder, as the start page's button does;
// a failure is said to the human, not only on the console.
function openChosenFolder(): void {
  call("start.choose").then(
    (opened) => {
      if ("cancelled" in opened) return;
      const id = opened.id;
      void loadSessions(true)
        .catch(() => undefined)
        .then(() => goToDocument(id));
    },
    (error: unknown) => {
      console.warn("zenip could not open a folder:", failureText(error));
      notice(`zenip could not open a folder: ${failureText(error)}`);
    },
  );
}

const menu = installMenu({
  closeTab,
  nextTab: () => showNeighbourTab(1),
  previousTab: () => showNeighbourTab(-1),
  find: () => {
    if (searchPalette.isOpen) searchPalette.close();
    else searchPalette.open();
  },
  settings: () => go(pathOf({ kind: "settings", tab: lastSettingsTab() })),
  closeSettings,
  openFolder: openChosenFolder,
});

installKeys({
  handledTabKey: () => menu.handledTabKey(),
  neighbourTab: showNeighbourTab,
  neighbourPage: showNeighbourPage,
  undo: () => state.open?.screen?.undoKey() === true,
  focusNavigation: () => state.open?.screen?.focusNavigation(),
  closeDrawer: () => state.open?.screen?.closeDrawers() === true,
  shortcut: (action) => runAction(action, { screen: () => (state.place.kind === "document" ? state.open?.screen : undefined), reopenTab }),
});
connection.before(focusSwitch());

// --- the channel

// Everything shown is fetched again: after a reconnection or when events were missed.
function refreshAll(): void {
  // A change of the settings may have been among the events missed.
  forgetSettingValues();
  refreshConversations();
  refreshPermissions();
  state.sessions = undefined;
  state.sessionsLoading = undefined;
  if (state.place.kind === "document" && state.open !== undefined) {
    void refreshDocument();
    void loadSessions(true).then(() => showTabsOf(tabs.session?.id ?? state.open?.view?.session_id ?? undefined));
  } else {
    void show();
    // The settings show no sessions, yet the app's tab views follow their list: the
    // view of a session that ended while the connection was down closes now.
    if (state.place.kind === "settings") void loadSessions(true).catch(() => undefined);
  }
}

type DocumentEvent = EventOf<(typeof documentEventKinds)[number]>;

// A page that got a new key while it is shown: the address names the new key, without
// a reload and without a new history entry.
function followRenamedPage(event: DocumentEvent, document: string): void {
  if (event.kind !== "page_renamed" || event.previous == null) return;
  if (state.place.kind !== "document" || state.place.document !== document || state.place.page !== event.previous) return;
  const next: Place = { kind: "document", document, page: event.page };
  replaceAddress(pathOf(next) + window.location.hash);
  state.place = next;
}

// Pages that went to the archive are not asked for by their old keys: the outline that
// follows says where they are now.
function forgetArchivedPages(event: DocumentEvent, document: OpenDocument): void {
  const gone =
    event.kind === "page_archived"
      ? [event.page, ...(event.sub_pages ?? [])]
      : event.kind === "folder_archived"
        ? (event.pages ?? [])
        : [];
  for (const page of gone) {
    document.gone.add(page);
    document.pages.delete(page);
  }
}

// The queue blocks of the open document follow its session's queues.
function queuesEvent(event: EventOf<"session_updated">): void {
  if (state.open === undefined) return;
  const session = state.open.view?.session_id;
  if (session == null || event.session_id !== session) return;
  updateQueueBlocks(view, state.open.id, event.session.queues ?? [], openConversation);
}

// The settings changed: what the pages read of them is read again.
function settingsChanged(): void {
  forgetLinkKinds();
  void loadShortcuts().then(() => focusViewsShown(state.open?.id ?? "", focusViewsOn()));
  void loadThemeSetting();
  reloadReadingSettings();
}

// The open document is fetched again; a change of another document of the tabs
// changes the sessions' list.
function documentEvent(event: DocumentEvent): void {
  const current = state.open;
  if (current !== undefined && event.document_id === current.id) {
    followRenamedPage(event, current.id);
    forgetArchivedPages(event, current);
    void refreshDocument("when changed");
    return;
  }
  const inTabs = tabs.session?.documents.some((document) => document.id === event.document_id) ?? false;
  if (event.kind === "document_changed" && inTabs) sessionsChanged();
}

// Whatever else the page shows (the settings, say), its list of the sessions stays
// current: the app's tab views follow it, and the tabs drawn next come from it.
function sessionsChanged(): void {
  if (state.place.kind === "home") void show();
  else if (tabs.session !== undefined) void loadSessions(true).then(() => showTabsOf(tabs.session?.id));
  else void loadSessions(true);
}

// The page's own handlers, after those of the parts it started.
function followEvents(): void {
  on("session_updated", queuesEvent);
  on("settings_changed", settingsChanged);
  on(documentEventKinds, documentEvent);
  // The home page shows the sessions' conversation statuses.
  on("statuses_changed", () => {
    if (state.place.kind === "home") void show();
  });
  on(sessionEventKinds, sessionsChanged);
}

new Channel({
  onHello(hello, reconnected) {
    if (hello.cursor < state.highestSeq) forgetCursors();
    setListeners(hello.status["listeners"]);
    state.highestSeq = hello.cursor;
    setConnection("connected");
    storageWarning.check();
    if (reconnected) refreshAll();
  },
  onEvent(event) {
    state.highestSeq = Math.max(state.highestSeq, event.seq);
    serverEvents.dispatch(event);
  },
  onLagged: refreshAll,
  onShow(message) {
    goToDocument(message.document_id);
  },
  onClose() {
    setConnection("closed");
  },
});

// The place of the address is asked for before anything else the pages read at start:
// a browser sends only a few calls at once, and the first page's own fetch waited
// behind a score of setting lookups. The keyboard's settings are read once it is shown
// (until then the keys work as their defaults). The conversations start first: a
// thread's address becomes its document's before the place is read.
startConversations();
const firstShown = showOrHandOver();
fetchMermaidEarly();
startPermissions();
followEvents();
startTheme();
startContentsFit();
startAppearance();
connection.before(themeSwitch());
onReadingChange(() => {
  if (state.open !== undefined) void refreshDocument();
});
onThemeChange(() => {
  forgetDrawings();
  if (state.open !== undefined) void refreshDocument();
});
startInApp(tabSlot.parentElement ?? document.body, connection);
void firstShown
  .catch(() => undefined)
  .then(() => {
    dropEarlyAnswers();
    // A page of no session has no agents nor requests to wait for.
    boxDrawn("page");
    if (tabs.session === undefined) {
      boxDrawn("agents");
      boxDrawn("waiting");
    }
    return loadShortcuts();
  })
  .then(() => focusViewsShown(state.open?.id ?? "", focusViewsOn()));
