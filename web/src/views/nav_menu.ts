// A row's "⋯": the row's less used steps in a small menu under it (above it where it
// does not fit under it), so the row itself shows only "+", the star and "⋯" and stays
// one line high. Enter or a click opens it with the focus on its first step; the arrow
// keys go through the steps, Escape or leaving it closes it.
import { el } from "../dom";

// A small button inside the tree; it never opens or folds the folder it stands in.
export function stepButton(label: string, title: string, attributes: Record<string, string>, act: () => void): HTMLButtonElement {
  // The label is drawn by the style sheet, so the tree's texts stay the pages' own.
  const button = el("button", { type: "button", class: "ui-button nav-step", title, "aria-label": title, "data-label": label, ...attributes });
  button.addEventListener("click", (event) => {
    event.preventDefault();
    event.stopPropagation();
    act();
  });
  return button;
}

// How far down and up from the row the window shows: to the window's edges, or to those
// of a box around the row that scrolls (the page list's column), whichever is nearer.
function roomAround(node: HTMLElement): { top: number; bottom: number } {
  let top = 0;
  let bottom = window.innerHeight;
  for (let up = node.parentElement; up !== null; up = up.parentElement) {
    if (getComputedStyle(up).overflowY === "visible") continue;
    const box = up.getBoundingClientRect();
    top = Math.max(top, box.top);
    bottom = Math.min(bottom, box.bottom);
  }
  return { top, bottom };
}

// An open menu stands under its row where it fits there, else above it where more of it
// fits: near the window's foot it opened past the edge, its last steps out of reach.
function placeMenu(menu: HTMLElement): void {
  delete menu.dataset["side"];
  const box = menu.getBoundingClientRect();
  const room = roomAround(menu);
  if (box.bottom <= room.bottom) return;
  const row = menu.parentElement?.getBoundingClientRect();
  if (row !== undefined && row.top - room.top > room.bottom - row.bottom) menu.dataset["side"] = "up";
}

function setOpen(button: HTMLElement, menu: HTMLElement, open: boolean): void {
  menu.hidden = !open;
  button.setAttribute("aria-expanded", String(open));
  button.closest(".nav-steps")?.toggleAttribute("data-menu-open", open);
  if (open) placeMenu(menu);
}

// `attributes` name the button for the row (`data-more`, `data-folder-more`).
export function moreMenu(attributes: Record<string, string>, items: HTMLElement[]): HTMLElement[] {
  const button = el("button", {
    type: "button",
    class: "ui-button nav-step nav-more",
    title: "More steps",
    "aria-label": "More steps",
    "aria-haspopup": "menu",
    "aria-expanded": "false",
    "data-label": "⋯",
    ...attributes,
  });
  const menu = el("span", { class: "nav-menu", role: "menu", hidden: "" }, ...items);
  for (const item of items) item.setAttribute("role", "menuitem");
  button.addEventListener("click", (event) => {
    event.preventDefault();
    event.stopPropagation();
    const open = menu.hidden;
    setOpen(button, menu, open);
    if (open) items[0]?.focus();
  });
  // A chosen step closes the menu; the step itself runs from its own listener, which
  // keeps the click to itself, so the menu hears it on the way down.
  menu.addEventListener("click", () => setOpen(button, menu, false), true);
  menu.addEventListener("keydown", (event) => {
    const at = items.indexOf(document.activeElement as HTMLElement);
    if (event.key === "Escape") {
      setOpen(button, menu, false);
      button.focus();
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      items[(at + (event.key === "ArrowDown" ? 1 : items.length - 1)) % items.length]?.focus();
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });
  const closeWhenLeft = (event: FocusEvent): void => {
    const next = event.relatedTarget;
    if (next instanceof Node && (menu.contains(next) || next === button)) return;
    setOpen(button, menu, false);
  };
  button.addEventListener("focusout", closeWhenLeft);
  menu.addEventListener("focusout", closeWhenLeft);
  return [button, menu];
}

// The row's "⋯" menu the reader has open, by the attribute that names its button, and
// the step in it that has the focus (-1: none).
export interface OpenMenu {
  selector: string;
  focused: number;
}

// The "⋯" button `selector` finds in `root`, and the menu drawn right after it.
function buttonAndMenu(root: Element, selector: string): { button: HTMLElement; menu: HTMLElement } | undefined {
  const button = root.querySelector<HTMLElement>(selector);
  const menu = button?.nextElementSibling;
  return button !== null && menu instanceof HTMLElement ? { button, menu } : undefined;
}

export function openMenuIn(root: Element): OpenMenu | undefined {
  const open = buttonAndMenu(root, '.nav-more[aria-expanded="true"]');
  if (open === undefined) return undefined;
  const name = Array.from(open.button.attributes).find((attribute) => attribute.name.startsWith("data-") && attribute.name !== "data-label");
  if (name === undefined) return undefined;
  const focused = Array.from(open.menu.children).findIndex((item) => item === document.activeElement);
  return { selector: `.nav-more[${name.name}="${CSS.escape(name.value)}"]`, focused };
}

// Opens the same row's menu in a list drawn anew, before it is compared with the one
// shown: an agent's change while the reader picks a step leaves the menu open.
export function reopenMenu(root: Element, open: OpenMenu): void {
  const found = buttonAndMenu(root, open.selector);
  if (found !== undefined) setOpen(found.button, found.menu, true);
}

// The focus back on the step it was on, once the list drawn anew stands in the page.
export function refocusMenu(root: Element, open: OpenMenu): void {
  const item = buttonAndMenu(root, open.selector)?.menu.children[open.focused];
  if (item instanceof HTMLElement) item.focus();
}
