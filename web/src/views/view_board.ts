// A view block drawn as a board, from the rows and properties the server computed:
// a column for the pages without a value ("No " and the property's name), then one per
// option of the grouping property, each head with its value and count; cards with the
// title, the shown properties and the task progress; status values in their tones; a
// column limit with "N more"; the empty texts.
import { pathOf } from "../address";
import { el } from "../dom";
import "./view_board.css";

export interface ViewRow {
  id: string;
  title: string;
  properties?: { name: string; value: unknown }[];
  progress?: { done: number; total: number };
}

export interface ViewProperty {
  name: string;
  kind: string;
  options?: string[];
}

export interface ViewData {
  view?: { layout?: string; group?: string | null; show?: string[]; empty?: boolean; card?: string[]; limit?: number | null };
  rows?: ViewRow[];
  properties?: ViewProperty[];
}

const same = (a: string, b: string): boolean => a.toLowerCase() === b.toLowerCase();

export function valuesOf(row: ViewRow, name: string): string[] {
  const value = row.properties?.find((property) => same(property.name.trim(), name))?.value;
  if (Array.isArray(value)) return value.map(String);
  if (value === null || value === undefined || value === "") return [];
  return [typeof value === "string" ? value : JSON.stringify(value)];
}

const tones = [
  { tone: "green", marks: ["✅", "✔", "☑", "🎉"], words: ["done", "fertig", "erledigt", "merged", "gemergt", "abgeschlossen", "approved", "freigegeben"] },
  { tone: "red", marks: ["⛔", "🛑", "🚫", "❌", "🔴"], words: ["blocked", "blockiert", "gesperrt", "failed", "fehlgeschlagen"] },
  { tone: "yellow", marks: ["💬", "❓", "⚠", "🟡", "⏳"], words: ["feedback", "question", "frage", "waiting", "wartet"] },
  { tone: "purple", marks: ["👀", "🔍"], words: ["review"] },
  { tone: "blue", marks: ["🔨", "🚧", "🏗", "⚙", "🛠", "🔧", "🏃"], words: ["progress", "umsetzung", "arbeit", "bearbeitung", "doing", "wip"] },
  { tone: "gray", marks: ["📝", "✏", "💡"], words: ["draft", "entwurf", "idee", "idea", "todo", "offen", "open", "geplant", "planned"] },
];
const hashTones = ["gray", "blue", "green", "yellow", "orange", "red", "purple", "pink", "teal"];

// A status value's tone by its marks, else its words; any other value's by its hash.
export function toneOf(value: string, status: boolean): string {
  if (status) {
    const byMark = tones.find((entry) => entry.marks.some((mark) => value.includes(mark)));
    if (byMark !== undefined) return byMark.tone;
    const words = value.toLowerCase().split(/[^\p{L}\p{N}]+/u);
    const byWord = tones.find((entry) => entry.words.some((word) => words.includes(word)));
    if (byWord !== undefined) return byWord.tone;
  }
  let hash = 0;
  for (const character of value) hash = (Math.imul(hash, 31) + (character.codePointAt(0) ?? 0)) >>> 0;
  return hashTones[hash % hashTones.length] ?? "gray";
}

// The properties the cards show: `show`, else every property some row has (rank aside).
export function shownProperties(data: ViewData): string[] {
  const show = data.view?.show ?? [];
  if (show.length > 0) return show;
  const rows = data.rows ?? [];
  const had = (data.properties ?? []).map((property) => property.name).filter((name) => !same(name, "rank") && rows.some((row) => valuesOf(row, name).length > 0));
  return rows.some((row) => (row.progress?.total ?? 0) > 0) ? [...had, "progress"] : had;
}

// The board's grouping property: the group, else the first status, else the first select.
function groupingOf(data: ViewData): ViewProperty | undefined {
  const properties = data.properties ?? [];
  const group = data.view?.group ?? undefined;
  if (group !== undefined) return properties.find((property) => same(property.name, group)) ?? { name: group, kind: "select", options: [] };
  return properties.find((property) => property.kind === "status") ?? properties.find((property) => property.kind === "select");
}

function chip(value: string, kind: string): HTMLElement {
  return el("span", { class: "view-chip", "data-tone": toneOf(value, kind === "status") }, value);
}

function card(row: ViewRow, data: ViewData, grouping: string, document: string): HTMLElement {
  const kinds = new Map((data.properties ?? []).map((property) => [property.name.toLowerCase(), property.kind]));
  const facts = shownProperties(data)
    .filter((name) => !same(name, grouping) && !same(name, "progress"))
    .flatMap((name) => valuesOf(row, name).map((value) => chip(value, kinds.get(name.toLowerCase()) ?? "text")));
  const progress = row.progress;
  const bar =
    (data.view?.card ?? ["progress", "threads", "agent"]).includes("progress") && progress !== undefined && progress.total > 0
      ? el("progress", { class: "view-progress", max: String(progress.total), value: String(progress.done), title: `${progress.done}/${progress.total}` })
      : null;
  return el(
    "li",
    { class: "view-card", "data-page": row.id },
    el("a", { class: "view-page", href: pathOf({ kind: "document", document, page: row.id }) }, row.title === "" ? "Untitled" : row.title),
    facts.length === 0 ? null : el("span", { class: "view-facts" }, ...facts),
    bar,
  );
}

function column(title: string, value: string, rows: ViewRow[], data: ViewData, grouping: ViewProperty, document: string): HTMLElement {
  const limit = data.view?.limit ?? undefined;
  const cards = rows.map((row) => card(row, data, grouping.name, document));
  const shown = limit === undefined ? cards : cards.slice(0, limit);
  const list = el("ul", { class: "view-cards" }, ...shown);
  const more = cards.length - shown.length;
  const rest =
    more <= 0
      ? null
      : el("button", { type: "button", class: "ui-button ui-quiet view-more", title: "Every page of the column, as a list beside the page" }, `${more} more`);
  rest?.addEventListener("click", () => {
    list.replaceChildren(...cards);
    rest.remove();
  });
  return el(
    "section",
    { class: "view-column", "data-value": value, "data-tone": value === "" ? "none" : toneOf(value, grouping.kind === "status") },
    el("header", { class: "view-column-head" }, el("h4", {}, title), el("span", { class: "view-count" }, String(rows.length))),
    rows.length === 0 ? el("p", { class: "view-empty" }, "No pages") : list,
    rest,
  );
}

export function drawBoard(data: ViewData, document: string): HTMLElement {
  const rows = data.rows ?? [];
  const grouping = groupingOf(data);
  const board = el("div", { class: "view-board" });
  if (grouping === undefined) {
    if (rows.length > 0) board.appendChild(column("Pages", "", rows, data, { name: "", kind: "text" }, document));
  } else {
    const options = grouping.options ?? [];
    const without = rows.filter((row) => valuesOf(row, grouping.name).length === 0);
    if (without.length > 0) board.appendChild(column(`No ${grouping.name}`, "", without, data, grouping, document));
    for (const option of options) {
      const members = rows.filter((row) => valuesOf(row, grouping.name)[0] === option);
      if (members.length > 0 || data.view?.empty !== false) board.appendChild(column(option, option, members, data, grouping, document));
    }
  }
  if (board.childElementCount === 0) return el("p", { class: "view-empty" }, "No pages match this view.");
  return board;
}
