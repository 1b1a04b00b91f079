// New pages made from a view, in a column of a board or a group of a list: the human
// types the title, and the page is made under the holding page (at the book's top for
// `from: book`), from the view's template (else the book's first), with the column's
// value and, when the view sorts by rank, a rank after the column's; a `from` list takes
// the new file. Not offered where the new page would not show: a view of a folder that
// the holding page does not lie in, or a view in a message.
import { call } from "../api";
import { el } from "../dom";
import { field } from "../controls";
import { firstTemplate } from "./view_book";
import { viewKey } from "./view_model";
import type { ViewData, ViewHost, ViewProperty } from "./view_model";
import { rankForNew } from "./view_ranks";
import { rowsWithValue } from "./view_moves";
import { told, writeProperty, writeSpecKey } from "./view_writes";

// The pages made from each column of each view, and the rank last given there, kept
// while the page is open: a column with a limit still shows what was just made in it.
const madeIn = new Map<string, string[]>();
const lastRank = new Map<string, number>();
const columnKey = (host: ViewHost, value: string): string => JSON.stringify([viewKey(host), value]);

export const justMade = (host: ViewHost, value: string): string[] => madeIn.get(columnKey(host, value)) ?? [];

export function canMakePages(data: ViewData, host: ViewHost): boolean {
  if (host.page === undefined || host.block === undefined) return false;
  const from = data.view.from;
  if (from.kind !== "folder") return true;
  return from.path === "" || host.page.startsWith(`${from.path}/`);
}

const listEntry = (name: string): string => (/[,[\]"'#]|^\s|\s$/.test(name) ? JSON.stringify(name) : name);

async function makePage(data: ViewData, host: ViewHost, grouping: ViewProperty | undefined, value: string, title: string): Promise<string> {
  const document = host.document;
  const template = data.view.template ?? firstTemplate();
  let page: string;
  if (data.view.from.kind === "book") {
    page = (await call("page.create", { document })).page;
    page = (await call("page.title", { document, page, title })).page;
    if (template !== undefined) await call("page.template", { document, page, template });
  } else {
    const made = await call("page.subpage", { document, parent: host.page ?? "", title, template: template ?? null, content: "" });
    page = made.page;
  }
  const key = columnKey(host, value);
  madeIn.set(key, [...(madeIn.get(key) ?? []), page]);
  if (grouping !== undefined && value !== "") await writeProperty(document, page, grouping.name, value);
  const sort = data.view.sort.key;
  if (sort === "rank") {
    const every = host.rows ?? data.rows;
    const rank = rankForNew(grouping === undefined ? every : rowsWithValue({ ...data, rows: every }, grouping, value), lastRank.get(key));
    lastRank.set(key, rank);
    await writeProperty(document, page, "Rank", String(rank));
  }
  const from = data.view.from;
  if (from.kind === "pages") {
    const name = `${page.split("/").at(-1) ?? page}.md`;
    await writeSpecKey(host, "from", `[${[...from.pages, name].map(listEntry).join(", ")}]`);
  }
  return page;
}

// The title being typed, by column: the page drawn again meanwhile (a file changed)
// opens the field again with what was typed.
let asking: { key: string; text: string } | undefined;

// A title field in place of the button: Enter makes the page, Escape or leaving it empty
// gives up.
function askTitle(button: HTMLButtonElement, key: string, make: (title: string) => Promise<unknown>): void {
  const input = field({ class: "view-new-title", placeholder: "Title of the new page", "aria-label": "Title of the new page" });
  input.value = asking?.key === key ? asking.text : "";
  asking = { key, text: input.value };
  const slot = el("div", { class: "view-new-form" }, input);
  button.hidden = true;
  button.after(slot);
  const close = (): void => {
    if (asking?.key === key) asking = undefined;
    slot.remove();
    button.hidden = false;
  };
  input.addEventListener("input", () => {
    if (asking?.key === key) asking.text = input.value;
  });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Escape") close();
    if (event.key !== "Enter") return;
    const title = input.value.trim();
    if (title === "") {
      close();
      return;
    }
    input.disabled = true;
    asking = undefined;
    told(make(title)).then(close, (error: unknown) => {
      input.disabled = false;
      slot.dataset["failed"] = error instanceof Error ? error.message : String(error);
    });
  });
  input.addEventListener("blur", () => {
    // Taken out of the page (drawn again) is no leaving.
    if (input.isConnected && !input.disabled && input.value.trim() === "") close();
  });
  // Focused once it stands in the page.
  queueMicrotask(() => input.focus());
}

// The column's or group's buttons: "New page" in its head, "+ New" below its pages.
export function newPageButtons(data: ViewData, host: ViewHost, grouping: ViewProperty | undefined, value: string): { head: HTMLElement; foot: HTMLElement } | undefined {
  if (!canMakePages(data, host)) return undefined;
  const make = (title: string): Promise<string> => makePage(data, host, grouping, value, title);
  const key = columnKey(host, value);
  const head = el("button", { type: "button", class: "ui-button ui-quiet view-new-page", title: "New page", "aria-label": "New page" }, "+");
  const foot = el("button", { type: "button", class: "ui-button ui-quiet view-new" }, "+ New");
  head.addEventListener("click", () => askTitle(foot, key, make));
  foot.addEventListener("click", () => askTitle(foot, key, make));
  // A field open when the view was drawn again opens again, once the button stands.
  if (asking?.key === key) queueMicrotask(() => askTitle(foot, key, make));
  return { head, foot };
}
