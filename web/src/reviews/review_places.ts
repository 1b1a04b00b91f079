// Going through a review by keyboard: to the next or previous place a conversation of
// the review points at (the rows its threads stand on, in the order of the diff), and
// "Find a file": the list of the review's files beside it, the cursor in its filter;
// Enter or a click opens the file there, Escape closes the list.
import { el } from "../dom";

// The review shown now: its slot, while it is on the page, and which review it is (its
// document and page); and the place reached last in it. A review is drawn anew, in a
// slot of its own, whenever its page is (a theme change redraws the page): the place
// belongs to the review, not to the slot, so the next step goes on from it.
let shownSlot: HTMLElement | undefined;
let shownReview: string | undefined;
let keptPlace: { review: string; key: string } | undefined;

export function reviewShown(slot: HTMLElement | undefined, review?: string): void {
  shownSlot = slot;
  shownReview = slot === undefined ? undefined : review;
}

const placeKey = (row: HTMLElement): string => JSON.stringify([row.dataset["path"], row.dataset["side"], row.dataset["line"]]);

function keptRow(rows: HTMLElement[], review: string | undefined): HTMLElement | undefined {
  if (review === undefined || keptPlace?.review !== review) return undefined;
  return rows.find((candidate) => placeKey(candidate) === keptPlace?.key);
}

// `review`: the review `slot` shows.
export function markKeptPlace(slot: HTMLElement, review: string): void {
  const row = keptRow(placeRows(slot), review);
  if (row !== undefined) row.dataset["placeCurrent"] = "true";
}

function liveSlot(): HTMLElement | undefined {
  return shownSlot !== undefined && shownSlot.isConnected ? shownSlot : undefined;
}

// The rows conversations point at, in the diff's order.
function placeRows(slot: HTMLElement): HTMLElement[] {
  return Array.from(slot.querySelectorAll<HTMLElement>(".review-row")).filter((row) => row.querySelector(".review-thread") !== null);
}

// True while a review is shown: its keys are taken even where it has no place to go.
export function reviewStep(step: 1 | -1): boolean {
  const slot = liveSlot();
  if (slot === undefined) return false;
  const rows = placeRows(slot);
  if (rows.length === 0) return true;
  const kept = keptRow(rows, shownReview);
  const at = kept !== undefined ? rows.indexOf(kept) : rows.findIndex((row) => row.dataset["placeCurrent"] === "true");
  const next = at < 0 ? (step === 1 ? 0 : rows.length - 1) : Math.min(rows.length - 1, Math.max(0, at + step));
  for (const row of rows) delete row.dataset["placeCurrent"];
  const row = rows[next];
  if (row === undefined) return true;
  row.dataset["placeCurrent"] = "true";
  if (shownReview !== undefined) keptPlace = { review: shownReview, key: placeKey(row) };
  const file = row.closest("details");
  if (file !== null) file.open = true;
  row.scrollIntoView({ block: "center" });
  return true;
}

function showFile(slot: HTMLElement, path: string, list: HTMLElement): void {
  const file = Array.from(slot.querySelectorAll<HTMLDetailsElement>("details.review-file")).find((node) => node.dataset["path"] === path);
  list.hidden = true;
  if (file === undefined) return;
  file.open = true;
  file.scrollIntoView({ block: "start" });
  file.querySelector<HTMLElement>("summary")?.focus();
}

// The file list as the human left it, carried into the list drawn next: a review is
// drawn again whenever its conversations change, which must not close the list or
// take the filter and the cursor away.
interface ListState {
  open: boolean;
  filter: string;
  focused: boolean;
}

function stateOf(slot: HTMLElement): ListState | undefined {
  const list = slot.querySelector<HTMLElement>(".review-file-list");
  const filter = list?.querySelector<HTMLInputElement>(".review-file-filter") ?? null;
  if (list === null || filter === null) return undefined;
  return { open: !list.hidden, filter: filter.value, focused: document.activeElement === filter };
}

// The list of a review's files with its filter, hidden until asked for. `slot`: the
// review it is drawn for, whose list drawn before it gives its state.
export function drawFileList(slot: HTMLElement, paths: string[]): HTMLElement {
  const was = stateOf(slot);
  const filter = el("input", { type: "search", class: "ui-field review-file-filter", "aria-label": "Find a file", placeholder: "Find a file", spellcheck: "false" });
  const items = el("ul", { class: "review-file-choices" });
  const list = el("nav", { class: "review-file-list", "aria-label": "Files of the review", hidden: "" }, filter, items);
  const draw = (): void => {
    const wanted = filter.value.trim().toLowerCase();
    items.replaceChildren(
      ...paths
        .filter((path) => path.toLowerCase().includes(wanted))
        .map((path) => {
          const choice = el("button", { type: "button", class: "ui-button ui-quiet review-file-choice", "data-path": path }, path);
          choice.addEventListener("click", () => showFile(slot, path, list));
          return el("li", {}, choice);
        }),
    );
  };
  filter.addEventListener("input", draw);
  if (was !== undefined) {
    filter.value = was.filter;
    list.hidden = !was.open;
    if (was.focused) {
      queueMicrotask(() => {
        filter.focus();
        filter.selectionStart = filter.selectionEnd = filter.value.length;
      });
    }
  }
  list.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      event.preventDefault();
      list.hidden = true;
    } else if (event.key === "Enter" && event.target === filter) {
      event.preventDefault();
      const first = items.querySelector<HTMLButtonElement>(".review-file-choice");
      if (first?.dataset["path"] !== undefined) showFile(slot, first.dataset["path"], list);
    }
  });
  draw();
  return list;
}

export function reviewFindFile(): boolean {
  const list = liveSlot()?.querySelector<HTMLElement>(".review-file-list");
  if (list === null || list === undefined) return false;
  list.hidden = false;
  const filter = list.querySelector<HTMLInputElement>(".review-file-filter");
  filter?.focus();
  filter?.select();
  return true;
}
