// A view block drawn as a list. It groups by its status or select `group` ("No " and
// the name first, then one group per option), ticks set the done value and taking the
// tick back sets the first option, `hide_done` leaves done rows out; lines are dragged
// between groups and places (in a flat list, to another place), and each group offers
// "+ New".
import { el } from "../dom";
import { emptyText, pageLink, rowChips } from "./view_rows";
import { doneProperty, doneValue, listGrouping, toneOf, valuesOf, viewKey } from "./view_model";
import type { ViewData, ViewHost, ViewProperty, ViewRow } from "./view_model";
import { enableMoves, moveRow, rowsWithValue } from "./view_moves";
import { newPageButtons } from "./view_new";
import { writeProperty } from "./view_writes";

function line(row: ViewRow, data: ViewData, host: ViewHost, property: ViewProperty, done: string | undefined, grouping: string | undefined): HTMLElement {
  const box = el("input", { type: "checkbox", class: "ui-check view-tick", "aria-label": `Done: ${row.title}` });
  box.checked = done !== undefined && valuesOf(row, property.name)[0] === done;
  box.disabled = done === undefined;
  box.addEventListener("change", () => {
    const value = box.checked ? done : property.options[0];
    if (value === undefined) return;
    writeProperty(host.document, row.id, property.name, value).catch(() => {
      box.checked = !box.checked;
    });
  });
  return el("li", { class: "view-line", "data-page": row.id, "data-rank": row.rank === undefined ? undefined : String(row.rank), "data-move-page": row.id }, box, pageLink(row, host.document), ...rowChips(row, data, grouping ?? property.name));
}

export function drawList(data: ViewData, host: ViewHost, filtering: boolean): HTMLElement {
  const property = doneProperty(data);
  const done = doneValue(data, property);
  const kept = data.rows.filter((row) => !data.view.hide_done || valuesOf(row, property.name)[0] !== done);
  const shown: ViewData = { ...data, rows: kept };
  const grouping = listGrouping(data);
  const lines = (members: ViewRow[]): HTMLElement =>
    el("ul", { class: "view-lines", "data-move-list": "" }, ...members.map((row) => line(row, shown, host, property, done, grouping?.name)));
  if (grouping === undefined) {
    const buttons = newPageButtons(data, host, undefined, "");
    if (kept.length === 0) return el("div", { class: "view-list" }, el("p", { class: "view-empty" }, emptyText(filtering)), buttons?.foot);
    const flat = el("div", { class: "view-list", "data-drop-value": "" }, lines(kept), buttons?.foot);
    enableMoves(flat, viewKey(host), (page, value, before) => moveRow(shown, host, undefined, page, value, before));
    return flat;
  }
  const group = (title: string, value: string, members: ViewRow[]): HTMLElement => {
    const buttons = newPageButtons(data, host, grouping, value);
    return el(
      "section",
      { class: "view-group", "data-value": value, "data-drop-value": value, "data-tone": value === "" ? undefined : toneOf(value, grouping.kind === "status") },
      el("header", { class: "view-group-head" }, el("h4", {}, title), buttons?.head),
      lines(members),
      buttons?.foot,
    );
  };
  const groups: HTMLElement[] = [];
  const without = rowsWithValue(shown, grouping, "");
  if (without.length > 0) groups.push(group(`No ${grouping.name}`, "", without));
  for (const option of grouping.options) {
    const members = rowsWithValue(shown, grouping, option);
    if (members.length > 0 || data.view.empty) groups.push(group(option, option, members));
  }
  if (groups.length === 0) return el("p", { class: "view-empty" }, emptyText(filtering));
  const list = el("div", { class: "view-list" }, ...groups);
  enableMoves(list, viewKey(host), (page, value, before) => moveRow(shown, host, grouping, page, value, before));
  return list;
}
