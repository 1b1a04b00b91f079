// The boxes that float over the pages (the agents, what waits for the human) share one
// dock at the window's bottom right, away from the navigation on the left, beside the
// conversations panel when it is open, and out of the way of the open navigation
// drawer. Each box folds to its heading, a badge: narrow windows show them folded.
import { el } from "./dom";
import "./float_dock.css";

let dock: HTMLElement | undefined;

// The dock, put on the page on first use; boxes appended to it stack upwards.
export function floatDock(): HTMLElement {
  dock ??= el("div", { class: "float-dock" });
  if (!dock.isConnected) document.body.append(dock);
  return dock;
}

// Which boxes the reader unfolded or folded, by name, while the page lives: a box
// drawn anew keeps its state.
const chosen = new Map<string, boolean>();

function folded(name: string): boolean {
  return chosen.get(name) ?? window.matchMedia("(max-width: 900px)").matches;
}

function setFolded(box: HTMLElement, button: HTMLElement, fold: boolean): void {
  if (fold) box.dataset["folded"] = "";
  else delete box.dataset["folded"];
  button.setAttribute("aria-expanded", String(!fold));
}

// The box's heading as the button that folds and unfolds it (`name` keeps the choice).
export function foldingHeading(box: HTMLElement, name: string, text: string): HTMLElement {
  const button = el("button", { type: "button", class: "ui-button ui-quiet float-badge", "aria-expanded": "true" }, text);
  setFolded(box, button, folded(name));
  button.addEventListener("click", () => {
    const fold = box.dataset["folded"] === undefined;
    chosen.set(name, fold);
    setFolded(box, button, fold);
  });
  return el("h2", { class: "float-heading" }, button);
}
