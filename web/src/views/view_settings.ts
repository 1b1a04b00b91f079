// The gear of a view and the filter field beside it. The gear's settings are the
// block's own (`empty`, `card`, `hide_done`, `wrap`, `widths`, `limit` as "Cards per
// column", `sort`), each written into its YAML as it changes; the filter's words stay
// in the browser and narrow the rows to those whose title or values hold every word.
import { el } from "../dom";
import { button, field, select, toggle } from "../controls";
import { defaultCard, valuesOf, viewKey } from "./view_model";
import type { ViewData, ViewHost, ViewRow } from "./view_model";
import { canWriteSpec, changeSpec, yamlText } from "./view_writes";

// The filter's words of each view, kept while the page is open: the page drawn again
// (a file changed) keeps what the reader typed.
const typed = new Map<string, string>();
const filterKey = viewKey;
// The views whose settings stand open: writing one draws the page again, open still.
const settingsOpen = new Set<string>();

export const filterWords = (host: ViewHost): string[] => (typed.get(filterKey(host)) ?? "").toLowerCase().split(/\s+/).filter((word) => word !== "");

export function filteredRows(data: ViewData, words: string[]): ViewRow[] {
  const rows = data.rows;
  if (words.length === 0) return rows;
  return rows.filter((row) => {
    const text = [row.title, ...row.properties.flatMap((property) => valuesOf(row, property.name))].join(" ").toLowerCase();
    return words.every((word) => text.includes(word));
  });
}

function labelled(text: string, control: HTMLElement): HTMLElement {
  return el("label", { class: "view-setting" }, el("span", {}, text), control);
}

function switchFor(text: string, on: boolean, write: (on: boolean) => void): HTMLElement {
  const input = toggle({ "aria-label": text });
  input.checked = on;
  input.addEventListener("change", () => write(input.checked));
  return labelled(text, input);
}

function cardChoices(data: ViewData, host: ViewHost): HTMLElement {
  const chosen = new Set(data.view.card);
  const boxes = defaultCard.map((part) => {
    const box = el("input", { type: "checkbox", class: "ui-check", value: part, "aria-label": `Cards show ${part}` });
    box.checked = chosen.has(part);
    box.addEventListener("change", () => {
      const parts = boxes.filter((one) => one.checked).map((one) => one.value);
      changeSpec(host, "card", `[${parts.join(", ")}]`);
    });
    return box;
  });
  return el("fieldset", { class: "view-setting view-card-parts" }, el("legend", {}, "Cards show"), ...boxes.map((box) => el("label", {}, box, box.value)));
}

function limitField(data: ViewData, host: ViewHost): HTMLElement {
  const input = field({ type: "number", min: "1", class: "view-limit", "aria-label": "Cards per column", placeholder: "all" });
  input.value = data.view.limit === null || data.view.limit === undefined ? "" : String(data.view.limit);
  input.addEventListener("change", () => {
    const count = Number(input.value);
    changeSpec(host, "limit", input.value.trim() === "" || !Number.isInteger(count) || count < 1 ? "none" : String(count));
  });
  return labelled("Cards per column", input);
}

function sortChoice(data: ViewData, host: ViewHost): HTMLElement {
  const sort = data.view.sort;
  const keys = ["rank", "title", ...data.properties.map((property) => property.name).filter((name) => name.toLowerCase() !== "rank")];
  const choice = select(
    keys.map((key) => ({ value: key, label: key === "rank" ? "Rank" : key === "title" ? "Title" : key })),
    { class: "view-sort", "aria-label": "Sort by" },
  );
  choice.value = keys.includes(sort.key) ? sort.key : "rank";
  const down = toggle({ "aria-label": "Descending" });
  down.checked = sort.descending;
  const write = (): void => changeSpec(host, "sort", yamlText(`${down.checked && choice.value !== "rank" ? "-" : ""}${choice.value}`));
  choice.addEventListener("change", write);
  down.addEventListener("change", write);
  return el("div", { class: "view-setting view-sort-setting" }, labelled("Sort by", choice), labelled("Descending", down));
}

function settingsFor(data: ViewData, host: ViewHost): HTMLElement[] {
  const layout = data.view.layout;
  const flag = (key: string) => (on: boolean): void => changeSpec(host, key, on ? "true" : "false");
  const parts: HTMLElement[] = [];
  if (layout !== "table") parts.push(switchFor(layout === "board" ? "Show empty columns" : "Show empty groups", data.view.empty, (on) => changeSpec(host, "empty", on ? "show" : "hide")));
  if (layout === "board") parts.push(cardChoices(data, host), limitField(data, host));
  if (layout === "list") parts.push(switchFor("Hide done pages", data.view.hide_done, flag("hide_done")));
  if (layout === "table") {
    parts.push(switchFor("Wrap cells", data.view.wrap, flag("wrap")));
    const reset = button("Reset column widths", { class: "view-widths-reset" }, "quiet");
    reset.disabled = Object.keys(data.view.widths).length === 0;
    reset.addEventListener("click", () => changeSpec(host, "widths", ""));
    parts.push(reset);
  }
  parts.push(sortChoice(data, host));
  return parts;
}

// The bar above a view: the filter field, and the gear when the view can be written.
export function viewBar(data: ViewData, host: ViewHost, filtered: () => void): HTMLElement {
  const filter = field({ type: "search", class: "view-filter", placeholder: "Filter", "aria-label": "Filter the pages of this view" });
  filter.value = typed.get(filterKey(host)) ?? "";
  filter.addEventListener("input", () => {
    typed.set(filterKey(host), filter.value);
    filtered();
  });
  const bar = el("div", { class: "view-bar" }, filter);
  if (!canWriteSpec(host)) return bar;
  const gear = el("button", { type: "button", class: "ui-button ui-quiet view-gear", "aria-label": "View settings", title: "View settings", "aria-expanded": "false" }, "⚙");
  const key = filterKey(host);
  const panel = el("div", { class: "view-settings", hidden: settingsOpen.has(key) ? undefined : "" }, ...settingsFor(data, host));
  gear.setAttribute("aria-expanded", String(!panel.hidden));
  gear.addEventListener("click", () => {
    panel.hidden = !panel.hidden;
    if (panel.hidden) settingsOpen.delete(key);
    else settingsOpen.add(key);
    gear.setAttribute("aria-expanded", String(!panel.hidden));
  });
  bar.append(gear, panel);
  return bar;
}
