// Dragging in the page list. A page row dropped on the upper part of another page row
// goes before it, on the rest of that row under it (a sub page), on a folder into that
// folder; a folder dropped on the upper part of a page or folder row goes before it
// (into the folder that holds it, when that is another), on the rest of a folder row
// into that folder.
// A favourite dropped on another favourite goes before it. The row under the pointer
// shows where the drop lands (`data-drop`: "before" or "onto").
import type { BookOutline } from "../generated/records";
import { moveFolder } from "./folder_steps";
import { movePage, moveSection, orderFavorites } from "./page_moves";
import type { DropPlace } from "./page_moves";
import type { StepHost } from "./page_steps";

type Dragged = { page: string } | { section: string } | { favorite: string };

const kind = "application/x-zenip-row";

function draggedOf(event: DragEvent): Dragged | undefined {
  const text = event.dataTransfer?.getData(kind);
  if (text === undefined || text === "") return undefined;
  try {
    return JSON.parse(text) as Dragged;
  } catch {
    return undefined;
  }
}

// The row a drop lands on: a page link, a folder label or a favourite.
function targetOf(event: DragEvent): HTMLElement | null {
  const node = event.target instanceof Element ? event.target : null;
  return node?.closest<HTMLElement>("[data-favorite-row], a.nav-page[data-page], .nav-folder[data-section]") ?? null;
}

function upperPart(event: DragEvent, target: HTMLElement): boolean {
  const box = target.getBoundingClientRect();
  return event.clientY < box.top + box.height / 3;
}

function pagePlace(book: BookOutline, target: HTMLElement, event: DragEvent): DropPlace | undefined {
  const section = target.dataset["section"];
  if (section !== undefined) return { into: section };
  const key = target.dataset["page"];
  const page = book.pages.find((candidate) => candidate.id === key);
  if (key === undefined || page === undefined) return undefined;
  if (!upperPart(event, target)) return { under: key };
  return { before: key, ...(page.parent == null ? { folder: page.section ?? "" } : { parent: page.parent }) };
}

type SectionPlace = { into: string; before?: string; beforeSection?: string };

function sectionPlace(book: BookOutline, target: HTMLElement, event: DragEvent): SectionPlace | undefined {
  const section = target.dataset["section"];
  if (section !== undefined) {
    if (!upperPart(event, target)) return { into: section };
    const parent = book.sections.find((candidate) => candidate.id === section)?.parent;
    return { into: parent ?? "", beforeSection: section };
  }
  const key = target.dataset["page"];
  const page = book.pages.find((candidate) => candidate.id === key);
  if (key === undefined || page === undefined) return undefined;
  return { into: page.section ?? "", before: key };
}

// A folder dropped where it already is only takes a new place among its siblings.
function dropSection(book: BookOutline, host: StepHost, section: string, place: SectionPlace): void {
  const parent = book.sections.find((candidate) => candidate.id === section)?.parent ?? "";
  if (place.into === parent && (place.before !== undefined || place.beforeSection !== undefined)) {
    void moveSection(host, section, place);
  } else {
    void moveFolder(host, section, place);
  }
}

function favoriteOrder(favorites: string[], moved: string, before: string): string[] {
  const order = favorites.filter((entry) => entry !== moved);
  const at = order.indexOf(before);
  order.splice(at < 0 ? order.length : at, 0, moved);
  return order;
}

function markDrop(nav: HTMLElement, target: HTMLElement | null, how: string | undefined): void {
  for (const marked of Array.from(nav.querySelectorAll("[data-drop]"))) {
    if (marked !== target) marked.removeAttribute("data-drop");
  }
  if (target !== null && how !== undefined) target.dataset["drop"] = how;
}

// What a drop of `dragged` on `target` would mark, or none when it cannot land there.
function dropMark(dragged: Dragged, target: HTMLElement, event: DragEvent): string | undefined {
  const favorite = target.dataset["favoriteRow"] !== undefined;
  if ("favorite" in dragged) return favorite ? "before" : undefined;
  if (favorite) return undefined;
  if ("section" in dragged) {
    const section = target.dataset["section"];
    const inside = (key: string | undefined): boolean =>
      key !== undefined && (key === dragged.section || key.startsWith(`${dragged.section}/`));
    if (inside(section) || inside(target.dataset["page"])) return undefined;
    return section !== undefined && !upperPart(event, target) ? "onto" : "before";
  }
  if (target.dataset["page"] === dragged.page) return undefined;
  return target.dataset["section"] !== undefined || !upperPart(event, target) ? "onto" : "before";
}

// The row starts a drag with what it is; the browser's own drag of a link stays out.
export function draggableRow(node: HTMLElement, dragged: Dragged): void {
  node.draggable = true;
  node.addEventListener("dragstart", (event) => {
    event.dataTransfer?.clearData();
    event.dataTransfer?.setData(kind, JSON.stringify(dragged));
    if (event.dataTransfer !== null) event.dataTransfer.effectAllowed = "move";
  });
}

export function installDrops(nav: HTMLElement, book: BookOutline, host: StepHost): void {
  // The data of a drag can be read only on drop; the row keeps what it started.
  let current: Dragged | undefined;
  nav.addEventListener("dragstart", (event) => {
    current = draggedOf(event);
  });
  nav.addEventListener("dragend", () => {
    current = undefined;
    markDrop(nav, null, undefined);
  });
  nav.addEventListener("dragover", (event) => {
    const target = targetOf(event);
    const how = current === undefined || target === null ? undefined : dropMark(current, target, event);
    markDrop(nav, target, how);
    if (how === undefined) return;
    event.preventDefault();
    if (event.dataTransfer !== null) event.dataTransfer.dropEffect = "move";
  });
  nav.addEventListener("drop", (event) => {
    const target = targetOf(event);
    const dragged = draggedOf(event) ?? current;
    markDrop(nav, null, undefined);
    current = undefined;
    if (target === null || dragged === undefined || dropMark(dragged, target, event) === undefined) return;
    event.preventDefault();
    if ("favorite" in dragged) {
      const before = target.dataset["favoriteRow"] ?? "";
      void orderFavorites(host, favoriteOrder(host.favorites(), dragged.favorite, before));
    } else if ("section" in dragged) {
      const now = host.book() ?? book;
      const place = sectionPlace(now, target, event);
      if (place !== undefined) dropSection(now, host, dragged.section, place);
    } else {
      const place = pagePlace(host.book() ?? book, target, event);
      if (place !== undefined) void movePage(host, dragged.page, place);
    }
  });
}
