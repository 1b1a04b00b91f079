// The small text prompts of the page list's steps: a dialog asking one text, and a
// row's title turned into a text field in place.
import { el } from "../dom";
import { attempt } from "./page_steps";

export interface AskedText {
  // The prompt's text, the field's first value, the confirming button's word and the
  // field's accessible name.
  text: string;
  value: string;
  action: string;
  label: string;
  // The dialog's own class beside "step-dialog".
  kind: string;
  // Whether the first value starts selected, so typing replaces it.
  select: boolean;
}

// A dialog asking one text; none when cancelled. Enter confirms.
export function askText(asked: AskedText): Promise<string | undefined> {
  return new Promise((resolve) => {
    const field = el("input", { type: "text", class: "step-name", value: asked.value, "aria-label": asked.label });
    const yes = el("button", { type: "button", class: "step-confirm" }, asked.action);
    const no = el("button", { type: "button", class: "step-cancel" }, "Cancel");
    const dialog = el("dialog", { class: `step-dialog ${asked.kind}` }, el("p", {}, asked.text), field, el("div", {}, no, yes));
    const close = (answer: string | undefined): void => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    yes.addEventListener("click", () => close(field.value));
    no.addEventListener("click", () => close(undefined));
    field.addEventListener("keydown", (event) => {
      if (event.key === "Enter") close(field.value);
    });
    dialog.addEventListener("cancel", () => close(undefined));
    document.body.appendChild(dialog);
    dialog.showModal();
    field.focus();
    if (asked.select) field.select();
  });
}

// "Rename" in place: `label` gives way to a text field holding `title`; Enter or
// leaving the field keeps a changed title (handed to `keep`), Escape keeps the old one.
export function editInPlace(label: HTMLElement, title: string, fieldLabel: string, keep: (value: string) => Promise<void>): void {
  const field = el("input", { type: "text", class: "nav-rename", value: title, "aria-label": fieldLabel });
  label.replaceWith(field);
  field.focus();
  field.select();
  let settled = false;
  const finish = (keeping: boolean): void => {
    if (settled) return;
    settled = true;
    field.replaceWith(label);
    if (!keeping || field.value.trim() === title) return;
    void attempt(() => keep(field.value));
  };
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter") finish(true);
    else if (event.key === "Escape") finish(false);
    else return;
    event.preventDefault();
    event.stopPropagation();
  });
  field.addEventListener("blur", () => finish(true));
}
