// What a row of a view shows in every layout (board, list, table): its page's link,
// the chips of its shown properties, and the words of a view without rows.
import { pathOf } from "../address";
import { el } from "../dom";
import { valueChip } from "./view_chips";
import { isDone, propertyNamed, same, shownProperties, shownValues } from "./view_model";
import type { ViewData, ViewRow } from "./view_model";

export const emptyText = (filtering: boolean): string => (filtering ? "No pages match the filter." : "No pages match this view.");

export function pageLink(row: ViewRow, document: string): HTMLElement {
  return el("a", { class: "view-page", href: pathOf({ kind: "document", document, page: row.id }) }, row.title === "" ? "Untitled" : row.title);
}

// The chips of a row's shown properties, the grouping property and progress aside.
export function rowChips(row: ViewRow, data: ViewData, grouping: string | undefined): HTMLElement[] {
  const done = isDone(data, row);
  return shownProperties(data)
    .filter((name) => (grouping === undefined || !same(name, grouping)) && !same(name, "progress"))
    .flatMap((name) => shownValues(data, row, name).map((value) => valueChip(value, propertyNamed(data, name)?.kind ?? "text", done)));
}
