// Every page of a board as a list beside the page, opened from a column's "N more":
// the list groups by the board's columns and brings the column asked for into view.
import { el } from "../dom";
import { drawList } from "./view_list";
import type { ViewData, ViewHost, ViewProperty } from "./view_model";

let open: HTMLElement | undefined;

export function closeSideList(): void {
  open?.remove();
  open = undefined;
}

export function openSideList(data: ViewData, host: ViewHost, grouping: ViewProperty, value: string): void {
  closeSideList();
  const asList: ViewData = { ...data, view: { ...data.view, layout: "list", group: grouping.name, hide_done: false, empty: false } };
  const close = el("button", { type: "button", class: "ui-button ui-quiet view-side-close", "aria-label": "Close the list" }, "×");
  close.addEventListener("click", closeSideList);
  const panel = el(
    "aside",
    { class: "view-side", "aria-label": "Every page of the board" },
    el("header", { class: "view-side-head" }, el("h3", {}, "Every page of the board"), close),
    drawList(asList, { document: host.document, source: host.source }, false),
  );
  panel.addEventListener("keydown", (event) => {
    if (event.key === "Escape") closeSideList();
  });
  document.body.appendChild(panel);
  open = panel;
  panel.querySelector<HTMLElement>(`.view-group[data-value="${CSS.escape(value)}"]`)?.scrollIntoView({ block: "start" });
  close.focus();
}
