// A view block drawn as a table: a Title column, one per shown property and Progress.
// `wrap` lets the cells wrap, `widths` fixes columns' widths; dragging a column's edge
// writes every column's width anew, and a click on a head sorts by it (ascending,
// descending, back to rank), both into the block's YAML. "+ New" below it makes a page.
import { el } from "../dom";
import { emptyText, pageLink } from "./view_rows";
import { valueChip } from "./view_chips";
import { isDone, propertyNamed, same, shownProperties, shownValues } from "./view_model";
import type { ViewData, ViewHost, ViewRow } from "./view_model";
import { newPageButtons } from "./view_new";
import { canWriteSpec, changeSpec, yamlText } from "./view_writes";

const narrowest = 60;

// The sort a click on a head asks for: ascending, then descending, then rank again.
export function nextSort(current: { key: string; descending: boolean } | undefined, key: string): string {
  if (current?.key !== key) return key;
  return current.descending ? "rank" : `-${key}`;
}

function cell(row: ViewRow, name: string, data: ViewData): HTMLElement {
  if (same(name, "progress")) {
    const progress = row.progress;
    return el("td", {}, progress == null || progress.total === 0 ? "" : `${progress.done}/${progress.total}`);
  }
  const kind = propertyNamed(data, name)?.kind ?? "text";
  const done = isDone(data, row);
  return el("td", {}, ...shownValues(data, row, name).map((value) => valueChip(value, kind, done)));
}

// Dragging a head's right edge: the column follows the pointer (never below 60 px),
// and on release every column's width is written.
function resizer(head: HTMLElement, table: HTMLTableElement, names: string[], host: ViewHost): HTMLElement {
  const grip = el("span", { class: "view-resize", "aria-hidden": "true" });
  grip.addEventListener("click", (event) => event.stopPropagation());
  grip.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    event.stopPropagation();
    const heads = [...table.querySelectorAll<HTMLElement>("thead th")];
    const widths = heads.map((one) => Math.round(one.getBoundingClientRect().width));
    const at = heads.indexOf(head);
    const start = event.clientX;
    const apply = (): void => {
      heads.forEach((one, index) => (one.style.width = `${widths[index] ?? narrowest}px`));
      table.style.tableLayout = "fixed";
      table.style.width = `${widths.reduce((sum, width) => sum + width, 0)}px`;
    };
    const from = widths[at] ?? narrowest;
    // Followed on the window: the page may be drawn again while the edge is dragged.
    const move = (moved: PointerEvent): void => {
      widths[at] = Math.max(narrowest, Math.round(from + moved.clientX - start));
      apply();
    };
    const up = (): void => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      changeSpec(host, "widths", "", names.map((name, index) => `${yamlText(name)}: ${Math.max(narrowest, widths[index] ?? narrowest)}`));
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  });
  return grip;
}

export function drawTable(data: ViewData, host: ViewHost, filtering: boolean): HTMLElement {
  const rows = data.rows;
  const made = newPageButtons(data, host, undefined, "")?.foot;
  if (rows.length === 0) return el("div", { class: "view-table-frame" }, el("p", { class: "view-empty" }, emptyText(filtering)), made);
  const shown = shownProperties(data);
  const names = ["Title", ...shown];
  const sort = data.view.sort;
  const widths = data.view.widths;
  const writable = canWriteSpec(host);
  const table = el("table", { class: "view-table", "data-wrap": data.view.wrap ? "true" : "false" });
  const heads = names.map((name, index) => {
    const key = index === 0 ? "title" : name;
    const sortable = writable && !same(name, "progress");
    const arrow = sort.key === key ? (sort.descending ? " ↓" : " ↑") : "";
    const label = index > 0 && same(name, "progress") ? "Progress" : name;
    const head = el("th", { "data-column": name, "data-sort": arrow === "" ? undefined : sort.descending ? "descending" : "ascending" }, `${label}${arrow}`);
    if (sortable) {
      head.classList.add("view-sortable");
      head.addEventListener("click", () => {
        const next = nextSort(sort, key);
        changeSpec(host, "sort", yamlText(next));
      });
    }
    if (writable) head.appendChild(resizer(head, table, names, host));
    return head;
  });
  const given = names.map((name) => Object.entries(widths).find(([key]) => same(key, name))?.[1]);
  if (given.some((width) => width !== undefined)) {
    table.dataset["widths"] = "given";
    table.style.tableLayout = "fixed";
    table.style.width = `${given.reduce<number>((sum, width) => sum + (width ?? 160), 0)}px`;
    heads.forEach((head, index) => (head.style.width = `${given[index] ?? 160}px`));
  }
  const body = rows.map((row) => el("tr", { "data-page": row.id }, el("td", {}, pageLink(row, host.document)), ...shown.map((name) => cell(row, name, data))));
  table.append(el("thead", {}, el("tr", {}, ...heads)), el("tbody", {}, ...body));
  return el("div", { class: "view-table-frame" }, table, made);
}
