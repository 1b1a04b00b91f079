// Links the server found leading nowhere (a page record's `links`, each target as
// written with `broken` saying why) are marked in the page: their own colour, a wavy
// underline, and the server's sentence as their title. The page's HTML holds the
// rewritten addresses, so each broken target is rewritten here as the server does
// (joined to the page's folder, a page's ".md" dropped) to find its links.
import type { BookOutline, PageEntry } from "../generated/records";
import "./broken_links.css";

function folderOf(page: PageEntry, root: string): string[] {
  const path = page.path.startsWith(`${root}/`) ? page.path.slice(root.length + 1) : page.path;
  return path.split("/").slice(0, -1);
}

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The addresses a target written in `page` is drawn with, without its fragment.
function addressesOf(target: string, page: PageEntry, book: BookOutline, document: string): string[] {
  const bare = target.split("#")[0] ?? "";
  if (bare === "" || bare.startsWith("/") || /^[a-z][a-z0-9+.-]*:/i.test(bare)) return [bare];
  const parts = [...folderOf(page, book.root), ...decoded(bare).split("/")];
  const joined: string[] = [];
  for (const part of parts) {
    if (part === "" || part === ".") continue;
    if (part === "..") joined.pop();
    else joined.push(part);
  }
  const path = joined.join("/");
  const doc = encodeURIComponent(document);
  const page_ = /\.(md|markdown)$/i.exec(path);
  if (page_ !== null) return [`/d/${doc}/p/${path.slice(0, page_.index)}`];
  return [`/api/file/${doc}/${path}`, bare];
}

export function markBrokenLinks(content: HTMLElement, book: BookOutline, pageId: string, document: string): void {
  const page = book.pages.find((entry) => entry.id === pageId);
  const links = (page?.links ?? {}) as Record<string, { broken?: string } | undefined>;
  const broken = new Map<string, string>();
  for (const [target, link] of Object.entries(links)) {
    const why = link?.broken;
    if (why == null || page === undefined) continue;
    for (const address of addressesOf(target, page, book, document)) broken.set(decoded(address), why);
  }
  for (const anchor of content.querySelectorAll<HTMLAnchorElement>("a[href]")) {
    const href = decoded((anchor.getAttribute("href") ?? "").split("#")[0] ?? "");
    const why = broken.get(href);
    if (why === undefined) {
      if (anchor.dataset["broken"] !== undefined) {
        delete anchor.dataset["broken"];
        anchor.removeAttribute("title");
      }
      continue;
    }
    anchor.dataset["broken"] = "";
    anchor.title = why;
  }
}
