// What a view block's drawing works from: the data the server stored in the block (the
// record ViewData: its `ViewSpec`, the rows and the properties it offers), where the block stands, and the rules
// every layout shares: a row's values, the tones of values, the shown properties, the
// grouping property and the done value.

import type { ViewData, ViewProperty, ViewRow } from "../generated/records";
export type { ViewData, ViewProperty, ViewRow, ViewSource, ViewSpec } from "../generated/records";

// Where a view block stands: its book, and on a page the page and the block's key and
// YAML, through which the settings are written. A view in a message has no page.
export interface ViewHost {
  document: string;
  page?: string;
  block?: string;
  source: string;
  // Every row of the block, the filter field's aside: ranks are given among them all.
  rows?: ViewRow[];
}

// A view among the views of the pages: its book, page and block.
export const viewKey = (host: ViewHost): string => JSON.stringify([host.document, host.page, host.block]);

export const defaultCard = ["progress", "threads", "agent"];

export const same = (a: string, b: string): boolean => a.toLowerCase() === b.toLowerCase();

export function valuesOf(row: ViewRow, name: string): string[] {
  const value = row.properties.find((property) => same(property.name.trim(), name))?.value;
  if (Array.isArray(value)) return value.map(String);
  if (value === undefined || value === "") return [];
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
  const show = data.view.show;
  if (show.length > 0) return show;
  const rows = data.rows;
  const had = data.properties.map((property) => property.name).filter((name) => !same(name, "rank") && rows.some((row) => valuesOf(row, name).length > 0));
  return rows.some((row) => (row.progress?.total ?? 0) > 0) ? [...had, "progress"] : had;
}

export function propertyNamed(data: ViewData, name: string): ViewProperty | undefined {
  return data.properties.find((property) => same(property.name, name));
}

const listNames = ["tags", "tag", "labels", "label"];

// The values a view shows of a row's property: a property the view does not know is
// one text, unless its name says it is a list of tags or labels (split at commas).
export function shownValues(data: ViewData, row: ViewRow, name: string): string[] {
  const values = valuesOf(row, name);
  if (propertyNamed(data, name) !== undefined || !listNames.includes(name.toLowerCase())) return values;
  return values.flatMap((value) => value.split(",").map((item) => item.trim())).filter((item) => item !== "");
}

// The board's grouping property: the group when it is a status or a select, else the
// first status, else "Status".
export function boardGrouping(data: ViewData): ViewProperty {
  const group = data.view.group ?? undefined;
  const named = group === undefined ? undefined : propertyNamed(data, group);
  if (named !== undefined && (named.kind === "status" || named.kind === "select")) return named;
  return data.properties.find((property) => property.kind === "status") ?? { name: "Status", kind: "status", options: [], declared: false };
}

// A list's grouping property: its group when that is a status or a select; else flat.
export function listGrouping(data: ViewData): ViewProperty | undefined {
  const group = data.view.group ?? undefined;
  const named = group === undefined ? undefined : propertyNamed(data, group);
  return named !== undefined && (named.kind === "status" || named.kind === "select") ? named : undefined;
}

// The property whose value says a row is done: the list's grouping, else the first status.
export function doneProperty(data: ViewData): ViewProperty {
  return listGrouping(data) ?? data.properties.find((property) => property.kind === "status") ?? { name: "Status", kind: "status", options: [], declared: false };
}

// `done` when it is an option, else the last green option, else the last option.
export function doneValue(data: ViewData, property: ViewProperty): string | undefined {
  const options = property.options;
  const named = data.view.done ?? undefined;
  if (named !== undefined && options.includes(named)) return named;
  return [...options].reverse().find((option) => toneOf(option, true) === "green") ?? options.at(-1);
}

// A page is done when the first value of the first status property has the green tone.
export function isDone(data: ViewData, row: ViewRow): boolean {
  const status = data.properties.find((property) => property.kind === "status")?.name ?? "Status";
  const first = valuesOf(row, status)[0];
  return first !== undefined && toneOf(first, true) === "green";
}
