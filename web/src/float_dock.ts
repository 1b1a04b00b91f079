// The boxes that float over the pages (the agents, what waits for the human, the
// conversations' button) share one dock, which never covers the text column: on a wide
// window it stands in the right margin, where the contents column is; while the
// conversations panel is open beside the page it stands in the panel, under its
// heading, and scrolls with its conversations (whole, however much it holds, and
// taking none of the room the open conversation needs); elsewhere it yields to the top
// bar, each box folded to its heading, a badge, which opens the box as a menu below
// the bar.
import { el } from "./dom";
import { onceNextFrame } from "./paint";
import "./float_dock.css";

let dock: HTMLElement | undefined;

// The room the boxes took when they last stood at rest at this window's width, kept
// across loads: the first frame (index.html) reserves it before the pages' script has
// come, the top bar's rows as the margin's boxes, and it is held until every box has had
// its first word (the agents, what waits, the page's conversations), so that boxes
// coming one after another do not push the page down, nor take room back, a moment
// after it showed. A box that has nothing to say for long (a slow server) lets it go.
const keptKey = "zenip-float-room";
type Room = { width: number; bar: number; dock: number };
const firstWords = new Set(["agents", "waiting", "page"]);
let settle: () => void = () => undefined;
export const boxesSettled = new Promise<void>((done) => (settle = done));
setTimeout(() => settle(), 2000);

export function boxDrawn(name: string): void {
  firstWords.delete(name);
  if (firstWords.size === 0) settle();
}

// The badges the first frame laid the top bar out with (index.html), which keep their
// room until the pages' own have all come, or the pages' dock stands elsewhere.
function dropServedBadges(): void {
  document.querySelector("#top-dock > .float-dock[data-served]")?.remove();
}

let settled = false;
void boxesSettled.then(() => {
  settled = true;
  dropServedBadges();
  const root = document.documentElement;
  delete root.dataset["floatHeld"];
  root.style.removeProperty("--float-dock-held");
  markShown();
  if (dock !== undefined) setRootHeight("--float-dock-height", dock);
  // Two frames on, once what settled has been laid out: the room as it stands.
  requestAnimationFrame(() => requestAnimationFrame(keepRoom));
});

function keepRoom(): void {
  const bar = document.querySelector<HTMLElement>(".top-bar");
  if (bar === null) return;
  const shows = dock !== undefined && Array.from(dock.children).some((child) => !(child as HTMLElement).hidden);
  const room: Room = {
    width: innerWidth,
    bar: bar.dataset["rows"] === "many" ? Math.ceil(bar.getBoundingClientRect().height) : 0,
    dock: shows && dock?.dataset["place"] === "margin" ? Math.ceil(dock.getBoundingClientRect().height) : 0,
  };
  try {
    const read: unknown = JSON.parse(localStorage.getItem(keptKey) ?? "[]");
    const kept = Array.isArray(read) ? (read as (Room | null)[]).filter((entry) => typeof entry?.width === "number" && entry.width !== room.width) : [];
    localStorage.setItem(keptKey, JSON.stringify([room, ...kept].slice(0, 8)));
  } catch {
    // A storage refused (full, or private): the next load reserves nothing, as before.
  }
}

// Whether the room the first frame reserved is still held.
export function roomHeld(): boolean {
  return !settled && document.documentElement.dataset["floatHeld"] !== undefined;
}

// The dock takes the room of a book's contents column, beside the text, where the
// window shows that column (not on a review, which takes it for its diff). Other
// screens (the start page, the settings) have no such margin. The open panel stands
// beside the page down to 860 px; below, it is a sheet over the whole window.
const wide = window.matchMedia("(min-width: 1101px)");
const panelBeside = window.matchMedia("(min-width: 860px)");

type Place = "margin" | "panel" | "bar";

function placeNow(): Place {
  if (document.body.classList.contains("zc-panel-open")) {
    // Only a panel beside the page has a column to head; one floating over the page or
    // over the whole window has none, and the page beside a floating one takes the
    // whole width: the boxes yield to the bar.
    const view = document.body.dataset["conversationView"];
    const beside = panelBeside.matches && view !== "fullscreen" && view !== "floating";
    return beside ? "panel" : "bar";
  }
  if (!wide.matches) return "bar";
  const contents = document.querySelector("#view > .book-screen > .toc-slot");
  return contents !== null && getComputedStyle(contents).display !== "none" ? "margin" : "bar";
}

const placeSoon = onceNextFrame(() => place());

// Which boxes the reader unfolded or folded in the margin, by name, while the page
// lives: a box drawn anew keeps its state. In the top bar every box starts folded.
const chosen = new Map<string, boolean>();
const boxes = new Map<string, { box: HTMLElement; button: HTMLElement }>();

// Folded unless the reader chose otherwise: in the top bar always, above the panel
// when the window is too narrow for a margin beside the text.
function folded(name: string): boolean {
  const where = dock?.dataset["place"];
  if (where === "bar") return true;
  return chosen.get(name) ?? (where === "panel" && !wide.matches);
}

function setFolded(box: HTMLElement, button: HTMLElement, fold: boolean): void {
  if (fold) box.dataset["folded"] = "";
  else delete box.dataset["folded"];
  button.setAttribute("aria-expanded", String(!fold));
}

// Where the dock stands while it shows a box, on the root for the style sheet: the
// contents column and the panel keep clear of it. Asked of the dock itself: a rule on
// the root with `:has()` over the dock's boxes had the browser look through the whole
// page again at every element added anywhere on it (a diagram being drawn, a page).
function markShown(): void {
  const root = document.documentElement;
  const where = dock?.dataset["place"];
  const shows = dock !== undefined && Array.from(dock.children).some((child) => !(child as HTMLElement).hidden);
  // The room the first frame reserved in the margin stays until the boxes have spoken.
  if (!shows && roomHeld() && root.style.getPropertyValue("--float-dock-held") !== "") return;
  if (shows && where !== undefined) {
    if (root.dataset["floatDock"] !== where) root.dataset["floatDock"] = where;
  } else if (root.dataset["floatDock"] !== undefined) {
    delete root.dataset["floatDock"];
  }
}

let contentsHeight = "0px";

// Sets the dock's own `name`, only when it changed: the dock alone reads it, where on
// the root every element inherits it and a write (each page's contents, new on every
// move, are measured anew) styled the whole document again in that frame.
function setDockLength(name: string, value: string): void {
  if (dock !== undefined && dock.style.getPropertyValue(name) !== value) dock.style.setProperty(name, value);
}

// The contents column keeps room for its entries, up to a share of the window, however
// much the boxes in the margin below it hold (float_dock.css): the height its entries
// take, with the column's padding, measured here as they change.
const contentsSizes = new ResizeObserver((entries) => {
  for (const entry of entries) {
    // Its whole list, also while the list is cut to the entries that fit and scrolls.
    const list = entry.target.querySelector(".toc-list");
    const hidden = list === null ? 0 : list.scrollHeight - list.clientHeight;
    const height = Math.ceil(entry.target.getBoundingClientRect().height + hidden);
    const padding = entry.target.parentElement === null ? 0 : parseFloat(getComputedStyle(entry.target.parentElement).paddingTop) * 2;
    contentsHeight = `${height === 0 ? 0 : height + Math.ceil(padding)}px`;
    setDockLength("--contents-height", contentsHeight);
  }
});
let contentsWatched: Element | null = null;

function watchContents(): void {
  const contents = document.querySelector("#view > .book-screen > .toc-slot > .page-toc");
  if (contents === contentsWatched) return;
  if (contentsWatched !== null) contentsSizes.unobserve(contentsWatched);
  contentsWatched = contents;
  if (contents !== null) contentsSizes.observe(contents);
  else {
    contentsHeight = "0px";
    setDockLength("--contents-height", contentsHeight);
  }
}

// In the margin the dock's left edge is the contents column's, kept as the window's
// width changes (and a scroll bar comes or goes), measured rather than worked out from
// the book's columns, which other screens lay out their own way.
function markContentsLeft(): void {
  if (dock?.dataset["place"] !== "margin") return;
  const contents = document.querySelector("#view > .book-screen > .toc-slot");
  if (contents === null) return;
  setDockLength("--contents-left", `${Math.floor(contents.getBoundingClientRect().left)}px`);
}

function place(): void {
  if (dock === undefined) return;
  watchContents();
  const where = placeNow();
  if (where !== "bar") dropServedBadges();
  const head = where === "panel" ? document.querySelector("#conversations > .zc-panel-head") : null;
  if (head !== null) {
    if (dock.previousElementSibling !== head) head.after(dock);
  } else {
    const slot = where === "bar" ? (document.getElementById("top-dock") ?? document.body) : document.body;
    if (dock.parentElement !== slot) slot.append(dock);
  }
  const fit = `${where} ${wide.matches}`;
  if (dock.dataset["fit"] === fit) {
    markContentsLeft();
    return;
  }
  dock.dataset["fit"] = fit;
  dock.dataset["place"] = where;
  markContentsLeft();
  markShown();
  for (const [name, { box, button }] of boxes) setFolded(box, button, folded(name));
}

// Puts the dock where the pages stand now, at once rather than after the change that
// moved them is seen: what is brought into view right after lies where it shows.
export function placeFloatDock(): void {
  place();
}

function foldOpenMenus(): void {
  if (dock?.dataset["place"] !== "bar") return;
  for (const { box, button } of boxes.values()) setFolded(box, button, true);
}

// Sets the root's `name` to the node's height, only when it changed: every element
// inherits it, so a write lays the whole document out again, the same value too.
function setRootHeight(name: string, node: HTMLElement): void {
  const root = document.documentElement;
  const held = name === "--float-dock-height" && roomHeld() ? parseFloat(root.style.getPropertyValue("--float-dock-held")) || 0 : 0;
  const value = `${Math.max(held, Math.ceil(node.getBoundingClientRect().height))}px`;
  if (root.style.getPropertyValue(name) !== value) root.style.setProperty(name, value);
}

// The dock, put on the page on first use; boxes appended to it stack upwards.
export function floatDock(): HTMLElement {
  if (dock === undefined) {
    dock = el("div", { class: "float-dock" });
    setDockLength("--contents-height", contentsHeight);
    wide.addEventListener("change", place);
    panelBeside.addEventListener("change", place);
    // In the margin, the dock's height is where the contents column ends.
    const dockNode = dock;
    new ResizeObserver(() => setRootHeight("--float-dock-height", dockNode)).observe(dockNode);
    new ResizeObserver(markContentsLeft).observe(document.documentElement);
    // Before the page scrolls, the contents column stands lower by the session's row:
    // its end keeps clear of the dock in the margin then too.
    const sessionHead = document.getElementById("session-head");
    if (sessionHead !== null) {
      new ResizeObserver(() => setRootHeight("--session-head-height", sessionHead)).observe(sessionHead);
    }
    new MutationObserver(place).observe(document.body, { attributes: true, attributeFilter: ["class", "data-conversation-view"] });
    new MutationObserver(markShown).observe(dockNode, { childList: true, subtree: true, attributes: true, attributeFilter: ["hidden"] });
    // A screen drawn anew (another document, a review mounted below its page) may
    // give the margin or take it.
    const view = document.getElementById("view");
    if (view !== null) new MutationObserver(placeSoon).observe(view, { childList: true, subtree: true });
    // A box opened from the top bar is a menu: Escape or a click elsewhere folds it.
    document.addEventListener("keydown", (event) => {
      if (event.key === "Escape") foldOpenMenus();
    });
    document.addEventListener("pointerdown", (event) => {
      if (!(event.target instanceof Node) || !dock?.contains(event.target)) foldOpenMenus();
    });
  }
  place();
  return dock;
}

// The box's heading as the button that folds and unfolds it (`name` keeps the choice).
export function foldingHeading(box: HTMLElement, name: string, text: string): HTMLElement {
  const button = el("button", { type: "button", class: "ui-button ui-quiet float-badge", "aria-expanded": "true" }, text);
  box.dataset["box"] = name;
  boxes.set(name, { box, button });
  setFolded(box, button, folded(name));
  button.addEventListener("click", () => {
    const fold = box.dataset["folded"] === undefined;
    if (dock?.dataset["place"] === "bar") foldOpenMenus();
    else chosen.set(name, fold);
    setFolded(box, button, fold);
  });
  return el("h2", { class: "float-heading" }, button);
}
