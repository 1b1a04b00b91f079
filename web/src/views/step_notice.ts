// What every step on pages stands on: the host a step acts in, the one-line notice at
// the bottom of the window (with "Undo" while it is on offer) and a step's failure
// shown there instead of thrown.
import { MethodError } from "../api";
import type { BookOutline } from "../generated/records";
import { el } from "../dom";

// How long "Undo" stays on offer after a step; the server keeps its record as long.
export const undoMs = 30_000;

export interface StepHost {
  readonly document: string;
  book(): BookOutline | undefined;
  // The document's favourites in their order.
  favorites(): string[];
  // The page the reader is on, or on the way to (its address is set, its drawing not yet).
  currentPage(): string | undefined;
  // Shows a page of the open document.
  showPage(page: string | undefined): void;
  // Fetches the book and the shown page again: the archive's files change where the
  // file watcher does not look.
  refresh(): void;
}

function failureText(error: unknown): string {
  if (error instanceof MethodError) return error.message;
  return error instanceof Error ? error.message : String(error);
}

// One line at the bottom of the window: a message, and "Undo" while it is on offer.
export function notice(text: string, undo?: () => Promise<void>, ms = undoMs): void {
  document.querySelector(".step-notice")?.remove();
  const bar = el("div", { class: "step-notice", role: "status" }, el("span", {}, text));
  if (undo !== undefined) {
    const button = el("button", { type: "button", class: "ui-button step-undo" }, "Undo");
    button.addEventListener("click", () => {
      bar.remove();
      undo().catch((error: unknown) => notice(failureText(error)));
    });
    bar.appendChild(button);
  }
  document.body.appendChild(bar);
  window.setTimeout(() => bar.remove(), ms);
}

export async function attempt<T>(step: () => Promise<T>): Promise<T | undefined> {
  try {
    return await step();
  } catch (error) {
    notice(failureText(error));
    return undefined;
  }
}
