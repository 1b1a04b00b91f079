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
    const field = el("input", { type: "text", class: "ui-field step-name", value: asked.value, "aria-label": asked.label });
    const yes = el("button", { type: "button", class: "ui-button step-confirm" }, asked.action);
    const no = el("button", { type: "button", class: "ui-button step-cancel" }, "Cancel");
    const dialog = el("dialog", { class: `step-dialog ${asked.kind}` }, el("p", {}, asked.text), field, el("div", {}, no, yes));
    const close = (answer: string | undefined): void => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    yes.addEventListener("click", () => close(field.value));
    no.addEventListener("click", () => close(undefined));
    field.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      // Closing hands the focus back to the button that opened the dialog: the Enter,
      // not kept from it, would press that button and open the dialog again, with the
      // text from before the save.
      event.preventDefault();
      close(field.value);
    });
    dialog.addEventListener("cancel", () => close(undefined));
    document.body.appendChild(dialog);
    dialog.showModal();
    field.focus();
    if (asked.select) field.select();
  });
}

// A title being typed in place, by the row it names (`draft` of editInPlace). The page
// list is drawn again whenever the book changes (an agent's write, a step's refresh),
// which takes the field away: what was typed must survive that, neither lost nor saved
// half-typed, and the list drawn anew opens the field again with it (resumeInPlace).
interface InPlaceDraft {
  row: string;
  value: string;
  start: number | null;
  end: number | null;
}

let inPlaceDraft: InPlaceDraft | undefined;

// The name of a row across drawings of the list: its document, kind and key.
export function inPlaceRow(document: string, kind: "page" | "folder", key: string): string {
  return JSON.stringify([document, kind, key]);
}

// The row whose title was being typed when the list was drawn again, if any.
export function rowTypedInPlace(): string | undefined {
  return inPlaceDraft?.row;
}

// "Rename" in place: `label` gives way to a text field holding `title`; Enter or
// leaving the field keeps a changed title (handed to `keep`), Escape keeps the old one.
// `row` names the row across drawings (its document, kind and key); a field opened
// for the row a draft was kept for holds the draft.
export function editInPlace(
  label: HTMLElement,
  title: string,
  fieldLabel: string,
  row: string,
  keep: (value: string) => Promise<void>,
): void {
  const kept = inPlaceDraft?.row === row ? inPlaceDraft : undefined;
  const draft: InPlaceDraft = kept ?? { row, value: title, start: 0, end: title.length };
  inPlaceDraft = draft;
  const field = el("input", { type: "text", class: "ui-field nav-rename", value: draft.value, "aria-label": fieldLabel });
  label.replaceWith(field);
  const focus = (): void => {
    field.focus();
    field.setSelectionRange(draft.start ?? field.value.length, draft.end ?? field.value.length);
  };
  // A list being drawn is put on screen right after this: the field takes the focus
  // back once it is there.
  if (kept === undefined) focus();
  else queueMicrotask(() => field.isConnected && focus());
  const note = (): void => {
    draft.value = field.value;
    draft.start = field.selectionStart;
    draft.end = field.selectionEnd;
  };
  field.addEventListener("input", note);
  field.addEventListener("keyup", note);
  let settled = false;
  const finish = (keeping: boolean): void => {
    if (settled) return;
    settled = true;
    if (inPlaceDraft === draft) inPlaceDraft = undefined;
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
  // Taken away with the list drawn anew, the field also loses the focus: that is no
  // leaving, and the draft goes on in the field of the new list.
  field.addEventListener("blur", () => {
    note();
    queueMicrotask(() => {
      if (field.isConnected) finish(true);
    });
  });
}
