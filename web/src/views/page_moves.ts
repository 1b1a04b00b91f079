// The steps that move and name pages from the page list: a page dropped between rows,
// onto a page or onto a folder (`page.move`), a folder dropped among its siblings
// (`section.move`), "Rename" in place (`page.title`), "Rename file…" after showing
// what follows (`page.facts`, `page.rename_file`), the star (`page.favorite`) and the
// Favorites group's order (`favorites.order`). A move into another folder offers
// "Undo" for 30 seconds (`folder.undo`); a refused step shows the server's message.
import { call } from "../api";
import type { PageFacts } from "../api";
import { attempt, notice } from "./page_steps";
import { renamePage } from "./page_renames";
import { askText, editInPlace, inPlaceRow } from "./step_dialogs";
import type { StepHost } from "./page_steps";

// Where a dragged row goes: before a page, under a page, into a folder, or before a folder.
export type DropPlace =
  | { before: string; parent?: string; folder?: string }
  | { under: string }
  | { into: string }
  | { beforeSection: string; folder?: string };

function moveParams(place: DropPlace): Record<string, unknown> {
  if ("under" in place) return { parent: place.under };
  if ("into" in place) return { folder: place.into };
  if ("beforeSection" in place) return { before_section: place.beforeSection, folder: place.folder ?? "" };
  return { before: place.before, folder: place.folder ?? "", ...(place.parent === undefined ? {} : { parent: place.parent }) };
}

export async function movePage(host: StepHost, page: string, place: DropPlace): Promise<void> {
  const moved = await attempt(() =>
    renamePage(host, page, () => call("page.move", { document: host.document, page, ...moveParams(place) })),
  );
  if (moved === undefined) return;
  const token = moved.undo;
  if (token == null) return;
  const where = moved.filed ?? (moved.page.includes("/") ? moved.page.slice(0, moved.page.lastIndexOf("/")) : "the top of the book");
  notice(`Moved ${moved.title} to ${where}.`, async () => {
    await call("folder.undo", { token });
    host.refresh();
    if (host.currentPage() === moved.page) host.showPage(page);
  });
}

export async function moveSection(host: StepHost, section: string, place: { before?: string; beforeSection?: string }): Promise<void> {
  const params = {
    document: host.document,
    section,
    ...(place.before === undefined ? {} : { before: place.before }),
    ...(place.beforeSection === undefined ? {} : { before_section: place.beforeSection }),
  };
  const moved = await attempt(() => call("section.move", params));
  if (moved !== undefined) host.refresh();
}

// "Rename": the row's title becomes a text field; Enter keeps the new title, Escape
// the old one.
export function renameInPlace(host: StepHost, link: HTMLElement, page: string, title: string): void {
  editInPlace(link, title, "Page title", inPlaceRow(host.document, "page", page), async (value) => {
    await renamePage(host, page, () => call("page.title", { document: host.document, page, title: value }));
  });
}

function followsText(facts: PageFacts): string {
  const parts: string[] = [];
  if (facts.links > 0) parts.push(`${facts.links} link${facts.links === 1 ? "" : "s"} from ${facts.linked_from.join(", ")}`);
  if (facts.threads > 0) parts.push(`${facts.threads} conversation${facts.threads === 1 ? "" : "s"}`);
  return parts.length === 0 ? "Nothing links to this page." : `${parts.join(" and ")} will follow the new name.`;
}

// "Rename file…": what follows the page first, then the new name.
export async function renameFile(host: StepHost, page: string): Promise<void> {
  const facts = await attempt(() => call("page.facts", { document: host.document, page }));
  if (facts === undefined) return;
  const file = facts.path.slice(facts.path.lastIndexOf("/") + 1);
  const name = await askText({
    text: `${facts.title}: ${followsText(facts)}`,
    value: file,
    action: "Rename",
    label: "File name",
    kind: "rename-dialog",
    select: false,
  });
  if (name === undefined || name.trim() === file) return;
  await attempt(() => renamePage(host, page, () => call("page.rename_file", { document: host.document, page, name })));
}

export async function setFavorite(host: StepHost, page: string, favorite: boolean): Promise<void> {
  const done = await attempt(() => call("page.favorite", { document: host.document, page, favorite }));
  if (done !== undefined) host.refresh();
}

export async function orderFavorites(host: StepHost, favorites: string[]): Promise<void> {
  const done = await attempt(() => call("favorites.order", { document: host.document, favorites }));
  if (done !== undefined) host.refresh();
}
