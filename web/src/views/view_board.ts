// A view block drawn as a board, from the rows and properties the server computed:
// a column for the pages without a value ("No " and the property's name), then one per
// option of the grouping property, each head with its value, its count and "New page";
// cards with the title, the shown properties, the task progress, the open
// conversations and the agent at work; a column limit whose "N more" opens the board as
// a list beside the page; cards dragged between columns and places.
import { el } from "../dom";
import { cardFactSlots } from "./view_facts";
import { boardGrouping, toneOf, viewKey } from "./view_model";
import type { ViewData, ViewHost, ViewProperty, ViewRow } from "./view_model";
import { enableMoves, moveRow, rowsWithValue } from "./view_moves";
import { justMade, newPageButtons } from "./view_new";
import { emptyText, pageLink, rowChips } from "./view_rows";
import { boardDrawnAgain, openSideList } from "./view_side";
import "./view_board.css";

function card(row: ViewRow, data: ViewData, grouping: string, document: string): HTMLElement {
  const facts = rowChips(row, data, grouping);
  const shows = data.view.card;
  const progress = row.progress;
  const bar =
    shows.includes("progress") && progress != null && progress.total > 0
      ? el("progress", { class: "view-progress", max: String(progress.total), value: String(progress.done), title: `${progress.done}/${progress.total}` })
      : null;
  return el(
    "li",
    { class: "view-card", "data-page": row.id, "data-move-page": row.id, "data-rank": row.rank === undefined ? undefined : String(row.rank) },
    pageLink(row, document),
    facts.length === 0 ? null : el("span", { class: "view-facts" }, ...facts),
    bar,
    cardFactSlots(document, row.id, shows),
  );
}

function column(title: string, value: string, data: ViewData, host: ViewHost, grouping: ViewProperty): HTMLElement {
  const rows = rowsWithValue(data, grouping, value);
  const limit = data.view.limit ?? undefined;
  const made = justMade(host, value);
  const shown = limit === undefined ? rows : rows.filter((row, at) => at < limit || made.includes(row.id));
  const more = rows.length - shown.length;
  const rest =
    more <= 0
      ? null
      : el("button", { type: "button", class: "ui-button ui-quiet view-more", title: "Every page of the column, as a list beside the page" }, `${more} more`);
  rest?.addEventListener("click", () => openSideList(data, host, grouping, value));
  const buttons = newPageButtons(data, host, grouping, value);
  return el(
    "section",
    { class: "view-column", "data-value": value, "data-drop-value": value, "data-tone": value === "" ? "none" : toneOf(value, grouping.kind === "status") },
    el("header", { class: "view-column-head" }, el("h4", {}, title), el("span", { class: "view-count" }, String(rows.length)), buttons?.head),
    el("ul", { class: "view-cards", "data-move-list": "" }, ...shown.map((row) => card(row, data, grouping.name, host.document))),
    rows.length === 0 ? el("p", { class: "view-empty" }, "No pages") : null,
    rest,
    buttons?.foot,
  );
}

// The states a status offers when the book names none, in their own order.
const defaultStatuses = ["📝 Draft", "🔨 In progress", "💬 Needs feedback", "⛔ Blocked", "👀 In review", "✅ Done"];

// The columns' values in their declared order. The catalogue puts the values used most
// first, so the columns of a status the book names no options for moved about as pages
// changed (Done between Draft and In progress once one page had held it): the states a
// status offers stand in their own order, after the book's own values.
export function columnValues(grouping: ViewProperty): string[] {
  const options = grouping.options;
  if (grouping.kind !== "status" || !defaultStatuses.every((status) => options.includes(status))) return options;
  return [...options.filter((option) => !defaultStatuses.includes(option)), ...defaultStatuses];
}

// While the board runs past the column, its cut edge fades and says which way it goes
// on (`data-more`: "right", "left" or both), and follows the scrolling.
function markScrolling(board: HTMLElement): void {
  const mark = (): void => {
    const more: string[] = [];
    if (board.scrollLeft > 1) more.push("left");
    if (board.scrollLeft + board.clientWidth < board.scrollWidth - 1) more.push("right");
    if (more.length === 0) delete board.dataset["more"];
    else board.dataset["more"] = more.join(" ");
  };
  board.addEventListener("scroll", mark, { passive: true });
  new ResizeObserver(mark).observe(board);
}

export function drawBoard(data: ViewData, host: ViewHost, filtering: boolean): HTMLElement {
  const grouping = boardGrouping(data);
  const board = el("div", { class: "view-board", tabindex: "0", "aria-label": `Board by ${grouping.name}` });
  markScrolling(board);
  if (rowsWithValue(data, grouping, "").length > 0) board.appendChild(column(`No ${grouping.name}`, "", data, host, grouping));
  for (const option of columnValues(grouping)) {
    if (rowsWithValue(data, grouping, option).length > 0 || data.view.empty) board.appendChild(column(option, option, data, host, grouping));
  }
  boardDrawnAgain(data, host, grouping);
  if (board.childElementCount === 0) return el("p", { class: "view-empty" }, emptyText(filtering));
  enableMoves(board, viewKey(host), (page, value, before) => moveRow(data, host, grouping, page, value, before));
  return board;
}
