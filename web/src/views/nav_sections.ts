// The order of the navigation's sections, `appearance.sections`: the human moves a
// section up or down from its heading, which writes the whole order, or takes the key
// away when the order is back to the default. Unknown names are passed over; a section
// the list leaves out comes after the named ones, in the default order.
import { call } from "../api";
import { readingSettings } from "../appearance";
import { el } from "../dom";
import "./nav_marks.css";

export const defaultSections = ["questions", "favorites", "conversations", "pages", "archive", "resources"] as const;

export function sectionOrder(chosen: string[] | undefined): string[] {
  const known = new Set<string>(defaultSections);
  const named = (chosen ?? []).filter((name, at, all) => known.has(name) && all.indexOf(name) === at);
  return [...named, ...defaultSections.filter((name) => !named.includes(name))];
}

// The order with `name` moved one place towards `by` (-1 up, 1 down) among the
// sections shown: it goes to the far side of the shown section it passes, so that the
// order written is the one the human sees. The sections not shown between that one and
// the next shown keep their places among the others, `name` standing among them where
// the default order has it: a move and the move back give the order there was, and the
// default once more where the first move began from it.
export function movedOrder(order: string[], shown: string[], name: string, by: -1 | 1): string[] {
  const visible = order.filter((entry) => shown.includes(entry));
  const at = visible.indexOf(name);
  const other = visible[at + by];
  if (at < 0 || other === undefined) return order;
  const rest = order.filter((entry) => entry !== name);
  const hidden = (index: number): boolean => index >= 0 && index < rest.length && !shown.includes(rest[index] ?? "");
  let start = rest.indexOf(other) + (by === 1 ? 1 : 0);
  let end = start;
  if (by === 1) while (hidden(end)) end += 1;
  else while (hidden(start - 1)) start -= 1;
  const rank = (entry: string): number => (defaultSections as readonly string[]).indexOf(entry);
  let place = start;
  while (place < end && rank(rest[place] ?? "") < rank(name)) place += 1;
  return [...rest.slice(0, place), name, ...rest.slice(place)];
}

async function writeOrder(order: string[]): Promise<void> {
  const isDefault = order.every((name, at) => name === defaultSections[at]);
  if (isDefault) await call("settings.unset", { key: "appearance.sections" });
  else await call("settings.set", { key: "appearance.sections", value: order });
}

function moveButton(label: string, title: string, act: () => void): HTMLButtonElement {
  const button = el("button", { type: "button", class: "ui-button nav-step nav-section-move", title, "aria-label": title, "data-label": label });
  button.addEventListener("click", (event) => {
    event.preventDefault();
    event.stopPropagation();
    act();
  });
  return button;
}

// Puts the sections into `nav` in the reader's order, each heading with its moves.
export function placeSections(nav: HTMLElement, sections: Map<string, { heading: HTMLElement; nodes: HTMLElement[] }>): void {
  const order = sectionOrder(readingSettings().sections);
  const shown = order.filter((name) => sections.has(name));
  for (const [at, name] of shown.entries()) {
    const section = sections.get(name);
    if (section === undefined) continue;
    const moves = [
      at === 0 ? null : moveButton("↑", "Move section up", () => void writeOrder(movedOrder(order, shown, name, -1))),
      at === shown.length - 1 ? null : moveButton("↓", "Move section down", () => void writeOrder(movedOrder(order, shown, name, 1))),
    ].filter((button): button is HTMLButtonElement => button !== null);
    if (moves.length > 0) section.heading.appendChild(el("span", { class: "nav-steps nav-section-steps", "data-moves": name }, ...moves));
    for (const node of section.nodes) {
      node.dataset["navSection"] = name;
      nav.appendChild(node);
    }
  }
}
