// Makers of the design system's controls (controls.css): every page builds its buttons,
// fields, selects and switches through these, so none shows the browser's own look.
import { el } from "./dom";

type Attributes = Record<string, string | undefined>;
export type ButtonTone = "primary" | "quiet" | "danger";

function classes(base: string, extra: string | undefined): string {
  return extra === undefined || extra === "" ? base : `${base} ${extra}`;
}

export function button(label: string, attributes: Attributes = {}, tone?: ButtonTone): HTMLButtonElement {
  const tones = tone === undefined ? "ui-button" : `ui-button ui-${tone}`;
  return el("button", { type: "button", ...attributes, class: classes(tones, attributes["class"]) }, label);
}

export function field(attributes: Attributes = {}): HTMLInputElement {
  return el("input", { type: "text", ...attributes, class: classes("ui-field", attributes["class"]) });
}

export function textArea(attributes: Attributes = {}): HTMLTextAreaElement {
  return el("textarea", { ...attributes, class: classes("ui-field", attributes["class"]) });
}

export interface Choice {
  value: string;
  label: string;
  attributes?: Attributes;
}

export function select(choices: Choice[], attributes: Attributes = {}): HTMLSelectElement {
  return el(
    "select",
    { ...attributes, class: classes("ui-select", attributes["class"]) },
    ...choices.map((choice) => el("option", { ...choice.attributes, value: choice.value }, choice.label)),
  );
}

// A yes/no control: a checkbox drawn as a switch, announced as one.
export function toggle(attributes: Attributes = {}): HTMLInputElement {
  return el("input", { type: "checkbox", role: "switch", ...attributes, class: classes("ui-switch", attributes["class"]) });
}

// A short status line beside a control: "Saved" in green, a failure in red.
export function note(attributes: Attributes = {}): HTMLElement {
  return el("p", { role: "status", ...attributes, class: classes("ui-note", attributes["class"]) });
}

export function showNote(node: HTMLElement, text: string, ok: boolean): void {
  node.textContent = text;
  node.dataset["ok"] = String(ok);
}
