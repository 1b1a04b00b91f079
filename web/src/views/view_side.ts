// Every page of a board as a list beside the page, opened from a column's "N more":
// the list groups by the board's columns and brings the column asked for into view.
// The board drawn again (a file changed) draws its list again with it.
import { el } from "../dom";
import { drawList } from "./view_list";
import { viewKey } from "./view_model";
import type { ViewData, ViewHost, ViewProperty } from "./view_model";

let open: { panel: HTMLElement; view: string } | undefined;

export function closeSideList(): void {
  open?.panel.remove();
  open = undefined;
}

function listOf(data: ViewData, host: ViewHost, grouping: ViewProperty): HTMLElement {
  const asList: ViewData = { ...data, view: { ...data.view, layout: "list", group: grouping.name, hide_done: false, empty: false } };
  return drawList(asList, { document: host.document, source: host.source, rows: host.rows ?? data.rows }, false);
}

export function openSideList(data: ViewData, host: ViewHost, grouping: ViewProperty, value: string): void {
  closeSideList();
  const close = el("button", { type: "button", class: "ui-button ui-quiet view-side-close", "aria-label": "Close the list" }, "×");
  close.addEventListener("click", closeSideList);
  const panel = el(
    "aside",
    { class: "view-side", "aria-label": "Every page of the board" },
    el("header", { class: "view-side-head" }, el("h3", {}, "Every page of the board"), close),
    listOf(data, host, grouping),
  );
  panel.addEventListener("keydown", (event) => {
    if (event.key === "Escape") closeSideList();
  });
  document.body.appendChild(panel);
  open = { panel, view: viewKey(host) };
  panel.querySelector<HTMLElement>(`.view-group[data-value="${CSS.escape(value)}"]`)?.scrollIntoView({ block: "start" });
  close.focus();
}

// The board of the open list drawn again: its list follows.
export function boardDrawnAgain(data: ViewData, host: ViewHost, grouping: ViewProperty): void {
  if (open === undefined || open.view !== viewKey(host) || !open.panel.isConnected) return;
  open.panel.querySelector(".view-list, .view-empty")?.replaceWith(listOf(data, host, grouping));
}
