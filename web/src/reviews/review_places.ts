// Going through a review by keyboard: to the next or previous place a conversation of
// the review points at (the rows its threads stand on and the lines its messages name,
// in the order of the diff), and
// "Find a file": the list of the review's files beside it, the cursor in its filter;
// Enter or a click opens the file there, Escape closes the list.
import { el } from "../dom";
import type { Message, Reference, Thread } from "../comments/threads";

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

// The rows conversations point at, in the diff's order: where a thread stands, and
// where a message names a line.
function placeRows(slot: HTMLElement): HTMLElement[] {
  return Array.from(slot.querySelectorAll<HTMLElement>(".review-row")).filter(
    (row) => row.querySelector(".review-thread") !== null || row.dataset["placeNamed"] === "true",
  );
}

// A line a message names: a file of the project, by its path in the project as the
// diff names its files, on a side of the diff.
interface NamedLine {
  path: string;
  side: string;
  line: number;
}

function namedLine(ref: Reference): NamedLine | undefined {
  const file = ref.file;
  if (file == null || ref.anchor.type !== "source" || ref.anchor.start_line <= 0) return undefined;
  const path = file.path.startsWith(`${file.root}/`) ? file.path.slice(file.root.length + 1) : file.path;
  return { path, side: ref.anchor.side ?? "new", line: ref.anchor.start_line };
}

const messagesOf = (thread: Thread): Message[] => [thread, ...(thread.replies ?? [])];

// Marks the rows of `slot` whose lines the messages of the review's conversations
// name (its chips, such as `lib.rs:4`), for N and P to step to. A path the diff does
// not hold as written is the diff's file that ends with it.
export function markNamedPlaces(slot: HTMLElement, threads: Thread[]): void {
  const rows = Array.from(slot.querySelectorAll<HTMLElement>(".review-row"));
  const paths = [...new Set(rows.map((row) => row.dataset["path"] ?? ""))];
  for (const thread of threads) {
    for (const message of messagesOf(thread)) {
      for (const ref of message.refs ?? []) {
        const named = namedLine(ref);
        if (named === undefined) continue;
        const path = paths.includes(named.path) ? named.path : paths.find((candidate) => candidate.endsWith(`/${named.path}`));
        const row = rows.find(
          (candidate) => candidate.dataset["path"] === path && candidate.dataset["side"] === named.side && candidate.dataset["line"] === String(named.line),
        );
        if (row !== undefined) row.dataset["placeNamed"] = "true";
      }
    }
  }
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
