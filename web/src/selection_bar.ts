// The bar under selected words of a page: every step on them ("Comment", "Make a sub
// page") in one row at one place, instead of a popup each over one another. Taking one
// step puts the bar away with all of its steps; the next selection brings it back.
import { el } from "./dom";

let bar: HTMLElement | undefined;

export function selectionBar(): HTMLElement {
  if (bar === undefined) {
    const node = el("div", { class: "selection-bar", role: "toolbar", "aria-label": "The selected words" });
    node.addEventListener("click", (event) => {
      if (event.target instanceof Element && event.target.closest("button") !== null) node.dataset["done"] = "";
    });
    bar = node;
  }
  if (!bar.isConnected) document.body.append(bar);
  return bar;
}

// Puts the bar under the selection's box, inside the window.
export function placeSelectionBar(box: DOMRect): void {
  const node = selectionBar();
  delete node.dataset["done"];
  const room = document.documentElement.clientWidth - node.offsetWidth - 8;
  node.style.left = `${Math.round(Math.max(8, Math.min(box.left, room)) + window.scrollX)}px`;
  node.style.top = `${Math.round(box.bottom + window.scrollY + 6)}px`;
}
