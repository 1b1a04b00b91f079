// The collapsible blocks of a page (`<details>`) keep the state the human left them in,
// per page and by the trimmed text of their summary line: true folded, false opened.
// Stored with the document (`document.folds`); a page without an entry shows its blocks
// in their own default state.
import { call } from "../api";

export type Folds = Record<string, Record<string, boolean>>;

const summaryOf = (details: HTMLDetailsElement): string => details.querySelector(":scope > summary")?.textContent.trim() ?? "";

function detailsOf(article: HTMLElement): HTMLDetailsElement[] {
  return Array.from(article.querySelectorAll<HTMLDetailsElement>(".page-content details")).filter((details) => summaryOf(details) !== "");
}

// Puts the page's blocks in the state kept for them.
export function applyFolds(article: HTMLElement, kept: Record<string, boolean> | undefined): void {
  for (const details of detailsOf(article)) {
    details.dataset["foldDefault"] ??= details.open ? "open" : "folded";
    const folded = kept?.[summaryOf(details)];
    if (folded !== undefined) details.open = !folded;
  }
}

// Records each fold or unfold of the human's in `folds` and on the server. A toggle
// that only put a block in its kept state (applyFolds) records nothing.
export function followFolds(slot: HTMLElement, document: string, folds: () => Folds, page: () => string | undefined): void {
  slot.addEventListener(
    "toggle",
    (event) => {
      const details = event.target;
      const id = page();
      if (!(details instanceof HTMLDetailsElement) || id === undefined || details.closest(".page-content") === null) return;
      const summary = summaryOf(details);
      if (summary === "") return;
      const all = folds();
      const kept = all[id] ?? {};
      const folded = !details.open;
      const known = kept[summary] ?? details.dataset["foldDefault"] === "folded";
      if (known === folded) return;
      all[id] = { ...kept, [summary]: folded };
      void call("document.folds", { target: document, page: id, folds: all[id] }).catch(() => undefined);
    },
    true,
  );
}
