// The book's navigation: its sections as folders that fold, its pages in book order
// under their section (and under their parent page), the page shown marked. The arrow
// keys move through the visible entries; left and right fold and unfold a folder.
import type { Book, BookPage, BookSection } from "../api";
import { el } from "../dom";

interface PageNode {
  page: BookPage;
  children: PageNode[];
}

interface FolderNode {
  section: BookSection;
  entries: Entry[];
}

type Entry = { folder: FolderNode } | { page: PageNode };

// Folders the reader folded, kept while the page lives (a book drawn again after a
// change keeps them).
const folded = new Set<string>();

export function bookTree(book: Book): Entry[] {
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
    const parent = section.parent === undefined ? undefined : folderOf(section.parent, depth + 1);
    (parent?.entries ?? root).push({ folder });
    return folder;
  };
  for (const page of book.pages) {
    const node: PageNode = { page, children: [] };
    pages.set(page.id, node);
    const parentPage = page.parent === undefined ? undefined : pages.get(page.parent);
    if (parentPage !== undefined) {
      parentPage.children.push(node);
      continue;
    }
    const folder = page.section === undefined ? undefined : folderOf(page.section);
    (folder?.entries ?? root).push({ page: node });
  }
  for (const section of book.sections) folderOf(section.id);
  return root;
}

export type PageHref = (page: string) => string;

function pageLink(node: PageNode, href: PageHref, current: string): HTMLAnchorElement {
  const link = el("a", { class: "nav-page", href: href(node.page.id), "data-page": node.page.id }, node.page.title);
  if (node.page.id === current) link.setAttribute("aria-current", "page");
  const progress = node.page.progress;
  if (progress !== undefined && progress.total > 0) {
    link.appendChild(el("span", { class: "nav-progress" }, `${progress.done}/${progress.total}`));
  }
  return link;
}

function holdsPage(entries: Entry[], current: string): boolean {
  return entries.some((entry) =>
    "folder" in entry ? holdsPage(entry.folder.entries, current) : pageHolds(entry.page, current),
  );
}

function pageHolds(node: PageNode, current: string): boolean {
  return node.page.id === current || node.children.some((child) => pageHolds(child, current));
}

function foldable(key: string, summary: HTMLElement, body: HTMLElement, open: boolean): HTMLElement {
  const details = el("details", { "data-folder": key }, el("summary", {}, summary), body);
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
      const label = el("span", { class: "nav-folder" }, section.title);
      const body = list(entry.folder.entries, href, current);
      const open = holdsPage(entry.folder.entries, current) || !folded.has(key);
      return el("li", {}, foldable(key, label, body, open));
    }
    const node = entry.page;
    if (node.children.length === 0) return el("li", {}, pageLink(node, href, current));
    const key = `page:${node.page.id}`;
    const body = list(
      node.children.map((page) => ({ page })),
      href,
      current,
    );
    return el("li", {}, foldable(key, pageLink(node, href, current), body, pageHolds(node, current) || !folded.has(key)));
  });
  return el("ul", { class: "nav-list" }, ...items);
}

export function drawNavigation(book: Book, href: PageHref, current: string): HTMLElement {
  const nav = el("nav", { class: "book-nav", "aria-label": "Pages" }, el("h2", { class: "nav-title" }, book.title));
  nav.appendChild(list(bookTree(book), href, current));
  nav.addEventListener("keydown", (event) => moveInTree(nav, event));
  return nav;
}

// The entries a reader can reach: links and folder headings not inside a closed folder.
function visibleEntries(nav: HTMLElement): HTMLElement[] {
  const all = Array.from(nav.querySelectorAll<HTMLElement>("summary, a.nav-page"));
  return all.filter((node) => {
    if (node.tagName === "A" && node.parentElement?.tagName === "SUMMARY") return false;
    for (let up = node.parentElement?.closest("details"); up; up = up.parentElement?.closest("details")) {
      const isOwnSummary = node.tagName === "SUMMARY" && node.parentElement === up;
      if (!up.open && !isOwnSummary) return false;
    }
    return true;
  });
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
    default:
      break;
  }
}
