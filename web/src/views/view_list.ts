// A view block drawn as a list or a table. The list groups by its status or select
// `group` ("No " and the name first, then one group per option), ticks set the done
// value and taking the tick back sets the first option, and `hide_done` leaves done
// rows out. The table has a Title column, one per shown property and Progress.
import { call } from "../api";
import { pathOf } from "../address";
import { el } from "../dom";
import { shownProperties, toneOf, valuesOf } from "./view_board";
import type { ViewData, ViewProperty, ViewRow } from "./view_board";

const same = (a: string, b: string): boolean => a.toLowerCase() === b.toLowerCase();

function propertyNamed(data: ViewData, name: string): ViewProperty | undefined {
  return (data.properties ?? []).find((property) => same(property.name, name));
}

// The property whose value says a row is done: the group, else the first status.
function doneProperty(data: ViewData): ViewProperty {
  const group = data.view?.group ?? undefined;
  const grouping = group === undefined ? undefined : propertyNamed(data, group);
  if (grouping !== undefined && (grouping.kind === "status" || grouping.kind === "select")) return grouping;
  return (data.properties ?? []).find((property) => property.kind === "status") ?? { name: "Status", kind: "status", options: [] };
}

// `done` when it is an option, else the last green option, else the last option.
function doneValue(data: ViewData, property: ViewProperty): string | undefined {
  const options = property.options ?? [];
  const named = (data.view as { done?: string | null } | undefined)?.done ?? undefined;
  if (named !== undefined && options.includes(named)) return named;
  return [...options].reverse().find((option) => toneOf(option, true) === "green") ?? options.at(-1);
}

function link(row: ViewRow, document: string): HTMLElement {
  return el("a", { class: "view-page", href: pathOf({ kind: "document", document, page: row.id }) }, row.title === "" ? "Untitled" : row.title);
}

function line(row: ViewRow, data: ViewData, document: string, property: ViewProperty, done: string | undefined): HTMLElement {
  const box = el("input", { type: "checkbox", class: "ui-check view-tick", "aria-label": `Done: ${row.title}` });
  box.checked = done !== undefined && valuesOf(row, property.name)[0] === done;
  box.disabled = done === undefined;
  box.addEventListener("change", () => {
    const value = box.checked ? done : property.options?.[0];
    if (value === undefined) return;
    call("page.property", { document, page: row.id, name: property.name, value, author: "user" }).catch(() => {
      box.checked = !box.checked;
    });
  });
  const facts = shownProperties(data)
    .filter((name) => !same(name, property.name) && !same(name, "progress"))
    .flatMap((name) => valuesOf(row, name).map((value) => el("span", { class: "view-chip", "data-tone": toneOf(value, propertyNamed(data, name)?.kind === "status") }, value)));
  return el("li", { class: "view-line", "data-page": row.id }, box, link(row, document), ...facts);
}

export function drawList(data: ViewData, document: string): HTMLElement {
  const property = doneProperty(data);
  const done = doneValue(data, property);
  const rows = (data.rows ?? []).filter((row) => !(data.view as { hide_done?: boolean } | undefined)?.hide_done || valuesOf(row, property.name)[0] !== done);
  const group = data.view?.group ?? undefined;
  const grouping = group === undefined ? undefined : propertyNamed(data, group);
  const lines = (members: ViewRow[]): HTMLElement => el("ul", { class: "view-lines" }, ...members.map((row) => line(row, data, document, property, done)));
  if (grouping === undefined || (grouping.kind !== "status" && grouping.kind !== "select")) {
    return rows.length === 0 ? el("p", { class: "view-empty" }, "No pages match this view.") : el("div", { class: "view-list" }, lines(rows));
  }
  const groups: HTMLElement[] = [];
  const without = rows.filter((row) => valuesOf(row, grouping.name).length === 0);
  if (without.length > 0) groups.push(el("section", { class: "view-group", "data-value": "" }, el("h4", {}, `No ${grouping.name}`), lines(without)));
  for (const option of grouping.options ?? []) {
    const members = rows.filter((row) => valuesOf(row, grouping.name)[0] === option);
    if (members.length === 0 && data.view?.empty === false) continue;
    groups.push(el("section", { class: "view-group", "data-value": option, "data-tone": toneOf(option, grouping.kind === "status") }, el("h4", {}, option), lines(members)));
  }
  return groups.length === 0 ? el("p", { class: "view-empty" }, "No pages match this view.") : el("div", { class: "view-list" }, ...groups);
}

export function drawTable(data: ViewData, document: string): HTMLElement {
  const rows = data.rows ?? [];
  if (rows.length === 0) return el("p", { class: "view-empty" }, "No pages match this view.");
  const columns = shownProperties(data);
  const head = el("tr", {}, el("th", {}, "Title"), ...columns.map((name) => el("th", {}, same(name, "progress") ? "Progress" : name)));
  const cell = (row: ViewRow, name: string): HTMLElement => {
    if (same(name, "progress")) {
      const progress = row.progress;
      return el("td", {}, progress === undefined || progress.total === 0 ? "" : `${progress.done}/${progress.total}`);
    }
    const kind = propertyNamed(data, name)?.kind ?? "text";
    return el("td", {}, ...valuesOf(row, name).map((value) => el("span", { class: "view-chip", "data-tone": toneOf(value, kind === "status") }, value)));
  };
  const body = rows.map((row) => el("tr", { "data-page": row.id }, el("td", {}, link(row, document)), ...columns.map((name) => cell(row, name))));
  return el("div", { class: "view-table-frame" }, el("table", { class: "view-table" }, el("thead", {}, head), el("tbody", {}, ...body)));
}
