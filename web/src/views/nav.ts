// The book's navigation: its sections as folders that fold, its pages in book order
// under their section (and under their parent page), the page shown marked. The arrow
// keys move through the visible entries; left and right fold and unfold a folder.
import type { BookOutline, PageEntry, SectionEntry } from "../generated/records";
import { el } from "../dom";
import { conversationName } from "../comments/conversations";
import {
  archiveFolder,
  deleteArchivedFolder,
  deleteFolder,
  moveFolderTo,
  newFolder,
  renameFolderInPlace,
  renameFolderOnDisk,
  restoreFolder,
  setFolderFavorite,
} from "./folder_steps";
import { draggableRow, installDrops } from "./nav_drag";
import { moreMenu, stepButton } from "./nav_menu";
import { resourceList } from "./resources";
import { renameFile, renameInPlace, setFavorite } from "./page_moves";
import { deletePage, linkFile, newPage, restorePage } from "./page_steps";
import type { StepHost } from "./page_steps";
import { inPlaceRow, rowTypedInPlace } from "./step_dialogs";
import { placeSections } from "./nav_sections";
import { folderRuns, inRuns } from "./nav_runs";
import { holdUntilLive, knownThreadName, liveSections } from "./nav_live";
import { progressCircle, showsProgress } from "./progress_circle";
import { readingSettings } from "../appearance";

interface PageNode {
  page: PageEntry;
  children: PageNode[];
}

interface FolderNode {
  section: SectionEntry;
  entries: Entry[];
}

type Entry = { folder: FolderNode } | { page: PageNode };

// Folders the reader folded, kept while the page lives (a book drawn again after a
// change keeps them).
const folded = new Set<string>();

export function bookTree(book: BookOutline): Entry[] {
  const root: Entry[] = [];
  const folders = new Map<string, FolderNode>();
  const sections = new Map(book.sections.map((section) => [section.id, section]));
  const pages = new Map<string, PageNode>();
  const folderOf = (id: string, depth = 0): FolderNode | undefined => {
    const known = folders.get(id);
    if (known !== undefined) return known;
    const section = sections.get(id);
    if (section === undefined || depth > 64) return undefined;
    const folder: FolderNode = { section, entries: [] };
    folders.set(id, folder);
    const parent = section.parent == null ? undefined : folderOf(section.parent, depth + 1);
    (parent?.entries ?? root).push({ folder });
    return folder;
  };
  for (const page of book.pages) {
    const node: PageNode = { page, children: [] };
    pages.set(page.id, node);
    const parentPage = page.parent == null ? undefined : pages.get(page.parent);
    if (parentPage !== undefined) {
      parentPage.children.push(node);
      continue;
    }
    const folder = page.section == null ? undefined : folderOf(page.section);
    (folder?.entries ?? root).push({ page: node });
  }
  for (const section of book.sections) folderOf(section.id);
  return root;
}

export type PageHref = (page: string) => string;

// The Archive group stays open once the reader opened it, while the page lives.
let archiveOpen = false;

// Set while a book is drawn with its steps.
let steps: StepHost | undefined;
// Set while a book is drawn.
let drawing: BookOutline | undefined;

function pageLink(node: PageNode, href: PageHref, current: string): HTMLAnchorElement {
  const page = node.page;
  const link = el("a", { class: "nav-page", href: href(page.id), "data-page": page.id }, page.title);
  if (page.id === current) link.setAttribute("aria-current", "page");
  // A page that shows an outside file names it, and says when it is gone.
  if (page.file_label != null) link.appendChild(el("span", { class: "nav-file", title: page.file ?? page.file_label }, page.file_label));
  if (page.missing === true) {
    link.classList.add("nav-missing");
    link.appendChild(el("span", { class: "nav-note" }, "missing"));
  }
  const progress = page.progress;
  if (progress != null && progress.total > 0 && drawing !== undefined && showsProgress(drawing, page)) {
    link.appendChild(progressCircle(progress.done, progress.total));
  }
  if (steps !== undefined) draggableRow(link, { page: node.page.id });
  return link;
}

// A row's steps in one group the style sheet lays over the row's end, shown under the
// pointer and while the row has the focus: the row itself stays one line high, and Tab
// still reaches every step. Those of the open page and of a pinned row (for its star)
// always have their room.
function stepGroup(buttons: HTMLElement[], kept = false): HTMLElement | null {
  return buttons.length === 0 ? null : el("span", { class: "nav-steps", "data-kept": kept ? "" : undefined }, ...buttons);
}

// The steps beside a page row: "+" (a sub page), the star, and in its "⋯" "Rename"
// and "Rename file…".
function rowSteps(host: StepHost, node: PageNode, pinned: boolean, kept: boolean): HTMLElement | null {
  const key = node.page.id;
  const star = stepButton(pinned ? "★" : "☆", pinned ? "Unpin" : "Pin to Favorites", { "data-favorite": key, "aria-pressed": String(pinned) }, () =>
    void setFavorite(host, key, !pinned),
  );
  const rename = stepButton("Rename", "Rename", { "data-rename": key }, () => {
    const link = rename.closest("summary, li")?.querySelector<HTMLElement>(`a.nav-page[data-page="${CSS.escape(key)}"]`);
    if (link !== null && link !== undefined) renameInPlace(host, link, key, node.page.title);
  });
  const file = stepButton("Rename file…", "Rename file…", { "data-rename-file": key }, () => void renameFile(host, key));
  return stepGroup([addUnder(host, node), star, ...moreMenu({ "data-more": key }, [rename, file])], kept);
}

// Rows whose steps are made the first time the pointer or the focus comes to them: a
// long book's list would otherwise hold thousands of buttons no one sees, each one made,
// laid out and torn down again when the page goes. The open page's row and a pinned
// row (for its star) show theirs at once. Each row keeps how its steps are made, kept
// in their room or not, for when another page opens (openedInList).
const stepMakers = new WeakMap<HTMLElement, (kept: boolean) => HTMLElement | null>();
const pinnedRows = new WeakSet<HTMLElement>();

// A folder's row takes its steps as a page's row does: made when the pointer or the
// focus first comes to it, at once for a pinned folder (its star).
function giveFolderSteps(row: HTMLElement, folder: string, title: string, label: HTMLElement): void {
  const host = steps;
  if (host === undefined) return;
  const pinned = host.favorites().includes(`${folder}/`);
  stepMakers.set(row, () => folderSteps(host, folder, title, label, pinned));
  if (pinned) {
    pinnedRows.add(row);
    keepSteps(row);
    return;
  }
  row.setAttribute("data-steps", "later");
}

function giveSteps(row: HTMLElement, node: PageNode, current: string): void {
  const host = steps;
  if (host === undefined) return;
  const pinned = host.favorites().includes(node.page.id);
  stepMakers.set(row, (kept) => rowSteps(host, node, pinned, kept));
  if (pinned) pinnedRows.add(row);
  if (pinned || node.page.id === current) {
    keepSteps(row);
    return;
  }
  row.setAttribute("data-steps", "later");
}

function keepSteps(row: HTMLElement): void {
  row.querySelector(":scope > .nav-steps")?.remove();
  row.removeAttribute("data-steps");
  const group = stepMakers.get(row)?.(true);
  if (group !== null && group !== undefined) row.appendChild(group);
}

// The page of a row that takes steps (its `li`, or the `summary` of a page with pages
// under it).
const pageOfRow = (row: Element): string | undefined => row.querySelector<HTMLElement>(":scope > a.nav-page")?.dataset["page"];
// The folder of a folder's row (its `summary`).
const folderOfRow = (row: Element): string | undefined => row.querySelector<HTMLElement>(":scope > .nav-folder[data-section]")?.dataset["section"];
// What a row that takes steps stands for: its page, or its folder.
const rowKey = (row: Element): string => {
  const folder = folderOfRow(row);
  return folder === undefined ? `page:${pageOfRow(row) ?? ""}` : `folder:${folder}`;
};

// Makes the steps of `row` if they are still to come.
function stepsOf(row: HTMLElement): void {
  if (row.getAttribute("data-steps") !== "later") return;
  const make = stepMakers.get(row);
  if (make === undefined) return;
  row.setAttribute("data-steps", "made");
  const group = make(false);
  if (group !== null) row.appendChild(group);
}

// The rows of `page` in the tree of `nav` that take steps.
function rowsOf(nav: Element, page: string): HTMLElement[] {
  const links = nav.querySelectorAll<HTMLElement>(`a.nav-page[data-page="${CSS.escape(page)}"]`);
  return [...links].map((link) => link.parentElement).filter((row): row is HTMLElement => row !== null && stepMakers.has(row));
}

// Another page opened without the list drawn again: its row keeps its steps in their
// room and the row of the page left gives them up, as the list drawn for the page
// opened has them; a list drawn again that comes out the same is then kept.
export function openedInList(nav: Element, left: string | undefined, opened: string): void {
  if (left === opened) return;
  for (const row of left === undefined ? [] : rowsOf(nav, left)) {
    if (pinnedRows.has(row)) continue;
    row.querySelector(":scope > .nav-steps")?.remove();
    row.setAttribute("data-steps", "later");
  }
  for (const row of rowsOf(nav, opened)) if (!pinnedRows.has(row)) keepSteps(row);
}

// The list `to`, drawn anew, with the steps made that were made in `from` by then, so
// that the two compare equal when nothing else changed.
export function makeStepsAsIn(from: Element, to: Element): void {
  const made = new Set<string>();
  for (const row of from.querySelectorAll('[data-steps="made"]')) made.add(rowKey(row));
  if (made.size === 0) return;
  for (const row of to.querySelectorAll<HTMLElement>('[data-steps="later"]')) {
    if (made.has(rowKey(row))) stepsOf(row);
  }
}

// The steps beside a folder: "+" (a page in it), the star, and in its "⋯" "New folder"
// (inside it), Rename (its title), "Rename on disk…", "Move to…", Archive and Delete.
function folderSteps(host: StepHost, folder: string, title: string, label: HTMLElement, pinned: boolean): HTMLElement | null {
  return stepGroup([
    stepButton("+", "New page in this folder", { "data-add-folder": folder }, () => void newPage(host, { folder })),
    stepButton(pinned ? "★" : "☆", pinned ? "Unpin" : "Pin to Favorites", { "data-folder-favorite": folder, "aria-pressed": String(pinned) }, () =>
      void setFolderFavorite(host, folder, !pinned),
    ),
    ...moreMenu({ "data-folder-more": folder }, [
      stepButton("New folder", "New folder inside", { "data-new-subfolder": folder }, () => void newFolder(host, folder)),
      stepButton("Rename", "Rename", { "data-folder-rename": folder }, () => renameFolderInPlace(host, label, folder, title)),
      stepButton("Rename on disk…", "Rename on disk…", { "data-folder-rename-dir": folder }, () => void renameFolderOnDisk(host, folder)),
      stepButton("Move to…", "Move to…", { "data-folder-move": folder }, () => void moveFolderTo(host, folder)),
      stepButton("Archive", "Archive", { "data-folder-archive": folder }, () => void archiveFolder(host, folder)),
      stepButton("Delete", "Delete", { "data-folder-delete": folder }, () => void deleteFolder(host, folder)),
    ]),
  ], pinned);
}

function holdsPage(entries: Entry[], current: string): boolean {
  return entries.some((entry) =>
    "folder" in entry ? holdsPage(entry.folder.entries, current) : pageHolds(entry.page, current),
  );
}

function pageHolds(node: PageNode, current: string): boolean {
  return node.page.id === current || node.children.some((child) => pageHolds(child, current));
}

// "+" beside a page: a new sub page of it (shown on the open page and on hover).
function addUnder(host: StepHost, node: PageNode): HTMLButtonElement {
  const parent = node.page.id;
  return stepButton("+", "New sub page", { "data-add-parent": parent }, () => void newPage(host, { parent }));
}

function foldable(key: string, summary: HTMLElement, body: HTMLElement, open: boolean, ...extra: (HTMLElement | null)[]): HTMLElement {
  const details = el("details", { "data-folder": key }, el("summary", {}, summary, ...extra), body);
  details.open = open && !folded.has(key);
  details.addEventListener("toggle", () => {
    if (details.open) folded.delete(key);
    else folded.add(key);
  });
  return details;
}

function list(entries: Entry[], href: PageHref, current: string): HTMLElement {
  const items = entries.map((entry) => {
    if ("folder" in entry) {
      const { section } = entry.folder;
      const key = `section:${section.id}`;
      const label = el("span", { class: "nav-folder", "data-section": section.id }, section.title);
      // The count is drawn by the style sheet, so the folder's text stays its title.
      label.appendChild(el("span", { class: "nav-count", title: `${section.pages} pages`, "data-label": String(section.pages) }));
      if (steps !== undefined) draggableRow(label, { section: section.id });
      const body = list(entry.folder.entries, href, current);
      const open = holdsPage(entry.folder.entries, current) || !folded.has(key);
      const details = foldable(key, label, body, open);
      const heading = details.querySelector<HTMLElement>(":scope > summary");
      if (heading !== null) giveFolderSteps(heading, section.id, section.title, label);
      return el("li", {}, details);
    }
    const node = entry.page;
    if (node.children.length === 0) {
      const row = el("li", {}, pageLink(node, href, current));
      giveSteps(row, node, current);
      return row;
    }
    const key = `page:${node.page.id}`;
    const body = list(
      node.children.map((page) => ({ page })),
      href,
      current,
    );
    const details = foldable(key, pageLink(node, href, current), body, pageHolds(node, current) || !folded.has(key));
    const heading = details.querySelector<HTMLElement>(":scope > summary");
    if (heading !== null) giveSteps(heading, node, current);
    return el("li", {}, details);
  });
  return el("ul", { class: "nav-list" }, ...inRuns(items));
}

// A pinned folder's row: its title, leading to its first page (in book order) when it
// holds one.
function favoriteFolderRow(book: BookOutline, href: PageHref, entry: string, title: string): HTMLElement {
  const folder = entry.slice(0, -1);
  const first = book.pages.find((page) => page.section === folder || page.section?.startsWith(`${folder}/`) === true);
  const attributes = { class: "nav-page nav-favorite-folder", "data-favorite-row": entry };
  return first === undefined ? el("span", attributes, title) : el("a", { ...attributes, href: href(first.id) }, title);
}

// A favourite conversation's row: its name, leading to its address.
function favoriteThreadRow(document: string, thread: string): HTMLElement {
  const name = conversationName(thread) ?? knownThreadName(document, thread) ?? `Conversation ${thread.replace(/^c/, "")}`;
  const href = `/d/${encodeURIComponent(document)}/c/${encodeURIComponent(thread)}`;
  return el("li", { class: "nav-favorite" }, el("a", { class: "nav-page nav-favorite-thread", href, "data-favorite-row": `#${thread}` }, name));
}

// The pinned pages, folders and conversations on top, in the human's order; a drag among them orders them.
function favoritesGroup(book: BookOutline, href: PageHref, current: string, host: StepHost): HTMLElement | null {
  const titles = new Map(book.pages.map((page) => [page.id, page.title]));
  const folders = new Map(book.sections.map((section) => [`${section.id}/`, section.title]));
  const pinned = host.favorites().filter((key) => titles.has(key) || folders.has(key) || key.startsWith("#"));
  if (pinned.length === 0) return null;
  const items = pinned.map((key) => {
    if (key.startsWith("#")) return favoriteThreadRow(host.document, key.slice(1));
    const folder = folders.get(key);
    const link =
      folder === undefined
        ? el("a", { class: "nav-page", href: href(key), "data-favorite-row": key }, titles.get(key) ?? key)
        : favoriteFolderRow(book, href, key, folder);
    if (key === current) link.setAttribute("aria-current", "page");
    draggableRow(link, { favorite: key });
    // A pinned page with sub pages shows them under it, folded.
    const children = folder === undefined && readingSettings().favoriteChildren ? book.pages.filter((page) => page.parent === key) : [];
    if (children.length === 0) return el("li", { class: "nav-favorite" }, link);
    const rows = children.map((page) => {
      const child = el("a", { class: "nav-page", href: href(page.id), "data-favorite-child": page.id }, page.title);
      if (page.id === current) child.setAttribute("aria-current", "page");
      return el("li", {}, child);
    });
    const open = children.some((page) => page.id === current);
    return el("li", { class: "nav-favorite" }, foldable(`favorite:${key}`, link, el("ul", { class: "nav-list" }, ...rows), open && !folded.has(`favorite:${key}`)));
  });
  return foldable("favorites", el("span", { class: "nav-folder" }, "Favorites"), el("ul", { class: "nav-list" }, ...items), true);
}

// The archived pages, each with Restore and Delete…
function archiveGroup(book: BookOutline, href: PageHref, current: string, host: StepHost): HTMLElement | null {
  const folders = book.archived_folders ?? [];
  // The pages of an archived folder go and come back with it.
  const archived = (book.archived ?? []).filter((page) => !folders.some((folder) => page.id.startsWith(`${folder.id}/`)));
  if (archived.length === 0 && folders.length === 0) return null;
  const folderItems = folders.map((folder) =>
    el(
      "li",
      { class: "nav-archived nav-archived-folder" },
      el("span", { class: "nav-folder", "data-archived-folder": folder.id }, folder.title),
      stepGroup([
        stepButton("Restore", "Restore", { "data-restore-folder": folder.id }, () => void restoreFolder(host, folder.id, folder.folder)),
        stepButton("Delete…", "Delete…", { "data-delete-folder": folder.id }, () => void deleteArchivedFolder(host, folder.id, folder.title)),
      ]),
    ),
  );
  const items = archived.map((page) => {
    const link = el("a", { class: "nav-page", href: href(page.id), "data-page": page.id }, page.title);
    if (page.id === current) link.setAttribute("aria-current", "page");
    return el(
      "li",
      { class: "nav-archived" },
      link,
      stepGroup([
        stepButton("Restore", "Restore", { "data-restore": page.id }, () => void restorePage(host, page.id)),
        stepButton("Delete…", "Delete…", { "data-delete": page.id }, () => void deletePage(host, page.id)),
      ]),
    );
  });
  const key = "archive";
  const open = archiveOpen || archived.some((page) => page.id === current);
  const group = foldable(key, el("span", { class: "nav-folder" }, "Archive"), el("ul", { class: "nav-list" }, ...folderItems, ...items), open);
  group.addEventListener("toggle", () => (archiveOpen = (group as HTMLDetailsElement).open));
  // The toggle event comes a task after the click, and the nav may be drawn again in
  // between (a change the server announced): the click says at once what the reader
  // chose, before the group flips, so the group drawn anew opens as they left it.
  group.querySelector(":scope > summary")?.addEventListener("click", (event) => {
    if (!event.defaultPrevented) archiveOpen = !(group as HTMLDetailsElement).open;
  });
  return group;
}

export function drawNavigation(book: BookOutline, href: PageHref, current: string, host?: StepHost): HTMLElement {
  steps = host;
  drawing = book;
  const nav = el(
    "nav",
    { class: "book-nav", "aria-label": "Pages", "data-document": host?.document },
    el("h2", { class: "nav-title" }, book.title),
    host === undefined ? null : stepButton("+", "New page", { "data-add-book": "" }, () => void newPage(host, {})),
    host === undefined ? null : stepButton("New folder", "New folder", { "data-new-folder": "" }, () => void newFolder(host)),
  );
  // Each section with its heading (which takes the moves) and what it shows.
  const sections = new Map<string, { heading: HTMLElement; nodes: HTMLElement[] }>();
  const group = (name: string, details: HTMLElement | null): void => {
    const heading = details?.querySelector<HTMLElement>(":scope > summary");
    if (details !== null && heading !== null && heading !== undefined) sections.set(name, { heading, nodes: [details] });
  };
  const live = host === undefined ? undefined : liveSections(host.document, book, foldable);
  if (live !== undefined) group("questions", live.questions);
  if (host !== undefined) group("favorites", favoritesGroup(book, href, current, host));
  if (live !== undefined) group("conversations", live.conversations);
  const pagesHeading = el("div", { class: "nav-section-heading" }, el("span", { class: "nav-folder" }, "Pages"));
  sections.set("pages", { heading: pagesHeading, nodes: [pagesHeading, folderRuns(list(bookTree(book), href, current))] });
  if (host !== undefined) {
    group("archive", archiveGroup(book, href, current, host));
    const resources = resourceList(host.document, book.resources, () => host.refresh());
    if (resources !== null) group("resources", foldable("resources", el("span", { class: "nav-folder" }, "Resources"), resources, true));
  }
  // With pages alone there is nothing to order and no heading to show.
  if (sections.size === 1) nav.appendChild(sections.get("pages")?.nodes[1] ?? el("ul"));
  else placeSections(nav, sections);
  if (host !== undefined) {
    installDrops(nav, book, host);
    nav.appendChild(stepButton("Link a file…", "Link a file…", { "data-link-file": "" }, () => void linkFile(host)));
  }
  steps = undefined;
  drawing = undefined;
  nav.addEventListener("keydown", (event) => moveInTree(nav, event));
  const reached = (event: Event): void => {
    const row = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-steps="later"]') : null;
    if (row !== null) stepsOf(row);
  };
  nav.addEventListener("pointerover", reached);
  nav.addEventListener("focusin", reached);
  if (host !== undefined) resumeRename(nav, host.document);
  if (live !== undefined && host !== undefined) holdUntilLive(nav, host.document);
  return nav;
}

// The row whose title was being typed when the list was drawn anew gets its field back.
function resumeRename(nav: HTMLElement, document: string): void {
  const row = rowTypedInPlace();
  if (row === undefined) return;
  for (const later of nav.querySelectorAll<HTMLElement>('[data-steps="later"]')) {
    const page = pageOfRow(later);
    const folder = folderOfRow(later);
    if (page !== undefined && inPlaceRow(document, "page", page) === row) stepsOf(later);
    if (folder !== undefined && inPlaceRow(document, "folder", folder) === row) stepsOf(later);
  }
  for (const button of nav.querySelectorAll<HTMLElement>("[data-rename], [data-folder-rename]")) {
    const page = button.dataset["rename"];
    const named = page === undefined ? inPlaceRow(document, "folder", button.dataset["folderRename"] ?? "") : inPlaceRow(document, "page", page);
    if (named !== row) continue;
    button.click();
    return;
  }
}

// The entries a reader can reach: links and folder headings not inside a closed folder.
function visibleEntries(nav: HTMLElement): HTMLElement[] {
  const all = Array.from(nav.querySelectorAll<HTMLElement>("summary, a.nav-page"));
  return all.filter((node) => !(node.tagName === "A" && node.parentElement?.tagName === "SUMMARY") && inOpenFolders(node));
}

function moveInTree(nav: HTMLElement, event: KeyboardEvent): void {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || !nav.contains(active)) return;
  const entries = visibleEntries(nav);
  const here = active.tagName === "A" && active.parentElement?.tagName === "SUMMARY" ? active.parentElement : active;
  const index = entries.indexOf(here);
  const details = here.tagName === "SUMMARY" ? here.parentElement : null;
  const focus = (node: HTMLElement | undefined): void => {
    if (node === undefined) return;
    event.preventDefault();
    node.focus();
  };
  switch (event.key) {
    case "ArrowDown":
      focus(entries[index + 1]);
      break;
    case "ArrowUp":
      focus(entries[index - 1]);
      break;
    case "ArrowRight":
      if (details instanceof HTMLDetailsElement && !details.open) {
        event.preventDefault();
        details.open = true;
      }
      break;
    case "ArrowLeft":
      if (details instanceof HTMLDetailsElement && details.open) {
        event.preventDefault();
        details.open = false;
      } else {
        const parent = here.closest("details")?.parentElement?.closest("details");
        const own = here.tagName === "SUMMARY" ? parent : here.closest("details");
        const summary = own?.querySelector(":scope > summary");
        if (summary instanceof HTMLElement) focus(summary);
      }
      break;
    case "Tab":
      if (event.shiftKey) showStepsBehind(nav, active);
      break;
    default:
      break;
  }
}

// Whether `node` is out in the list: in no closed folder, unless in its heading.
function inOpenFolders(node: HTMLElement): boolean {
  for (let up = node.parentElement?.closest("details"); up; up = up.parentElement?.closest("details")) {
    if (!up.open && node.closest("summary")?.parentElement !== up) return false;
  }
  return true;
}

// Shift+Tab from a row goes back to the last step of the row before it, whose steps have
// no box while that row has neither the pointer nor the focus (or are not made yet):
// they are shown for the moment the browser looks for the previous stop, and stay while
// the focus is in them.
function showStepsBehind(nav: HTMLElement, from: HTMLElement): void {
  if (from.closest(".nav-steps") !== null) return;
  let behind: HTMLElement | undefined;
  for (const group of nav.querySelectorAll<HTMLElement>('.nav-list .nav-steps, .nav-list [data-steps="later"]')) {
    const order = group.compareDocumentPosition(from);
    if ((order & Node.DOCUMENT_POSITION_FOLLOWING) === 0) break;
    // The row `from` stands in: its steps come after it.
    if ((order & Node.DOCUMENT_POSITION_CONTAINED_BY) !== 0) continue;
    if (inOpenFolders(group)) behind = group;
  }
  if (behind?.dataset["steps"] === "later") {
    stepsOf(behind);
    behind = behind.querySelector<HTMLElement>(":scope > .nav-steps") ?? undefined;
  }
  if (behind === undefined) return;
  const shown = behind;
  shown.setAttribute("data-tabbing", "");
  setTimeout(() => shown.removeAttribute("data-tabbing"));
}
