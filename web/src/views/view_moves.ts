// Cards of a board and lines of a list dragged to another place: the page takes the
// value of the column or group it is dropped in, and its rank between its new
// neighbours ("Rank"), both written into the pages' front matter. The item moves at
// once; the page is drawn again from the server's rows once the files are written.
import { valuesOf } from "./view_model";
import type { ViewData, ViewHost, ViewProperty, ViewRow } from "./view_model";
import { ranksForMove } from "./view_ranks";
import { writeProperty } from "./view_writes";

// The rows that stand in the column or group of a value ("": the rows without one).
export function rowsWithValue(data: ViewData, grouping: ViewProperty, value: string): ViewRow[] {
  return data.rows.filter((row) => {
    const first = valuesOf(row, grouping.name)[0];
    return value === "" ? first === undefined : first === value;
  });
}

// A flat list (no grouping) only takes the new rank.
export async function moveRow(data: ViewData, host: ViewHost, grouping: ViewProperty | undefined, page: string, value: string, before: string | undefined): Promise<void> {
  const every = host.rows ?? data.rows;
  const row = every.find((one) => one.id === page);
  if (row === undefined) return;
  const column = (grouping === undefined ? every : rowsWithValue({ ...data, rows: every }, grouping, value)).filter((one) => one.id !== page);
  const found = before === undefined ? -1 : column.findIndex((one) => one.id === before);
  const at = found < 0 ? column.length : found;
  if (grouping !== undefined && (valuesOf(row, grouping.name)[0] ?? "") !== value) {
    await writeProperty(host.document, page, grouping.name, value === "" ? null : value);
  }
  for (const [id, rank] of ranksForMove(column, page, at)) await writeProperty(host.document, id, "Rank", String(rank));
}

// The item being dragged, by the view it belongs to and its page: the view may be drawn
// again while it is dragged (a file changed), and the drop still counts in the new one.
let dragged: { view: string; page: string } | undefined;

// The item the pointer went down on. The browser starts a drag from what stands under
// the press point once the pointer moves, and the board may have scrolled (or been
// drawn again) in between: another card stands there by then. The drag takes the item
// pressed, and a press beside every item drags none.
let pressed: { view: string; page: string; item: HTMLElement } | undefined;
let pressesWatched = false;
function watchPresses(): void {
  if (pressesWatched) return;
  pressesWatched = true;
  // Before the item's own listener, which names the item pressed.
  document.addEventListener("pointerdown", () => (pressed = undefined), { capture: true });
}

// The item of the zone that the pointer stands above the middle of: the moved one goes
// before it; none: at the end.
function itemBelow(zone: HTMLElement, y: number, page: string): HTMLElement | undefined {
  const items = [...zone.querySelectorAll<HTMLElement>("[data-move-page]")].filter((item) => item.dataset["movePage"] !== page);
  return items.find((item) => {
    const box = item.getBoundingClientRect();
    return y < box.top + box.height / 2;
  });
}

// Makes the items of `root` draggable into its zones; `view` names the view among the
// page's, `moved` writes the move.
export function enableMoves(root: HTMLElement, view: string, moved: (page: string, value: string, before: string | undefined) => Promise<void>): void {
  watchPresses();
  for (const item of root.querySelectorAll<HTMLElement>("[data-move-page]")) {
    item.draggable = true;
    item.addEventListener("pointerdown", () => (pressed = { view, page: item.dataset["movePage"] ?? "", item }));
    item.addEventListener("dragstart", (event) => {
      const moving = pressed;
      if (moving === undefined) {
        event.preventDefault();
        return;
      }
      dragged = { view: moving.view, page: moving.page };
      event.dataTransfer?.setData("text/plain", dragged.page);
      if (event.dataTransfer !== null) event.dataTransfer.effectAllowed = "move";
      moving.item.dataset["dragging"] = "true";
    });
    item.addEventListener("dragend", () => {
      if (pressed !== undefined) delete pressed.item.dataset["dragging"];
      delete item.dataset["dragging"];
      dragged = undefined;
      pressed = undefined;
      for (const zone of document.querySelectorAll<HTMLElement>("[data-drop-value][data-drop-over]")) delete zone.dataset["dropOver"];
    });
  }
  const zones = [...(root.matches("[data-drop-value]") ? [root] : []), ...root.querySelectorAll<HTMLElement>("[data-drop-value]")];
  for (const zone of zones) {
    zone.addEventListener("dragover", (event) => {
      if (dragged?.view !== view) return;
      event.preventDefault();
      zone.dataset["dropOver"] = "true";
    });
    zone.addEventListener("dragleave", (event) => {
      if (!(event.relatedTarget instanceof Node) || !zone.contains(event.relatedTarget)) delete zone.dataset["dropOver"];
    });
    zone.addEventListener("drop", (event) => {
      const moving = dragged;
      if (moving?.view !== view) return;
      event.preventDefault();
      delete zone.dataset["dropOver"];
      const below = itemBelow(zone, event.clientY, moving.page);
      const item = root.querySelector<HTMLElement>(`[data-move-page="${CSS.escape(moving.page)}"]`);
      const list = zone.querySelector<HTMLElement>("[data-move-list]");
      if (item !== null && list !== null) {
        zone.querySelector(".view-empty")?.remove();
        if (below !== undefined) below.before(item);
        else list.appendChild(item);
      }
      void moved(moving.page, zone.dataset["dropValue"] ?? "", below?.dataset["movePage"]).catch(() => {
        if (item !== null) item.dataset["moveFailed"] = "true";
      });
    });
  }
}
