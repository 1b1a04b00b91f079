// The values a view shows, as chips in their tones: a date written YYYY-MM-DD reads
// "today" or a short date in the reader's language, and is marked overdue when it lies
// before today on a page that is not done.
import { el } from "../dom";
import { toneOf } from "./view_model";

const datePattern = /^(\d{4})-(\d{2})-(\d{2})$/;

function localDay(date: Date): string {
  const pad = (n: number): string => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// The date's text and whether it lies before today; nothing for a value that is no date.
export function dateOf(value: string, now = new Date()): { text: string; past: boolean } | undefined {
  const match = datePattern.exec(value.trim());
  if (match === null) return undefined;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  if (Number.isNaN(date.getTime()) || localDay(date) !== value.trim()) return undefined;
  const today = localDay(now);
  if (value.trim() === today) return { text: "today", past: false };
  const options: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
  if (date.getFullYear() !== now.getFullYear()) options.year = "numeric";
  return { text: new Intl.DateTimeFormat(navigator.languages, options).format(date), past: value.trim() < today };
}

export function valueChip(value: string, kind: string, done: boolean): HTMLElement {
  const date = dateOf(value);
  if (date !== undefined) {
    const overdue = date.past && !done;
    return el(
      "span",
      { class: "view-chip view-date", "data-date": value.trim(), "data-overdue": overdue ? "true" : undefined, "data-tone": overdue ? "red" : "gray", title: value.trim() },
      date.text,
    );
  }
  return el("span", { class: "view-chip", "data-tone": toneOf(value, kind === "status") }, value);
}
