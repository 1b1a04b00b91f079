// The box the human writes a message in: a text field, files attached by a button or
// pasted as pictures (each uploaded at once, with its progress and any refusal shown),
// and a send button. Control+Enter sends, Escape cancels. The text is kept as a draft
// on every keystroke by the owner's `onInput`.
import { el } from "../dom";
import { textAfterSend, withoutSent } from "./composer_keep";
import { DictationHelper } from "./dictation";
import type { DictationPlace } from "./dictation";
import type { Anchor, Attachment } from "./threads";
import { upload } from "./upload";

export interface ComposerOptions {
  label: string;
  send: string;
  body: string;
  onInput(body: string): void;
  // `places`: the places picked for the message, as references the server numbers.
  onSend(body: string, attachments: string[], places: PickedPlace[], to: string[]): Promise<void>;
  onCancel?: () => void;
  // Points at a place of the page for the message (`pick`).
  onPick?: () => void;
  // The session's agents present now, by name: the human picks whom the message goes to.
  agents?: () => string[];
  // Where a dictated paste goes, for its clean-up: the document beside the field and
  // the conversation (none for a new one).
  dictation?: () => DictationPlace;
}

// A place picked for the message being written (`pick`): sent as one reference.
export interface PickedPlace {
  // None ("") for a block of a message.
  page: string;
  diagram?: string;
  // The picture a place in a picture lies on, for its marked copy.
  picture?: string;
  anchor: Anchor;
  label: string;
}

export class Composer {
  private readonly places: PickedPlace[] = [];
  // Whom the message goes to; none chosen: the server's own choice (the lead).
  private readonly addressees = el("fieldset", { class: "zc-to", hidden: "" });
  private readonly placeChips = el("ul", { class: "zc-picked" });
  readonly root: HTMLElement;
  readonly field: HTMLTextAreaElement;
  private readonly chips = el("ul", { class: "zc-attachments" });
  private readonly status = el("p", { class: "zc-status", role: "status" });
  private readonly sendButton: HTMLButtonElement;
  private readonly attached: Attachment[] = [];
  // The chip of each attached file and picked place, taken out once it is sent.
  private readonly chipOf = new Map<Attachment | PickedPlace, HTMLElement>();
  private uploading = 0;
  // A message on its way: a second press does not send it again.
  private sending = false;
  readonly dictation: DictationHelper | undefined;

  constructor(private readonly options: ComposerOptions) {
    this.field = el("textarea", { class: "ui-field zc-field", rows: "3", "aria-label": options.label, placeholder: options.label });
    this.field.value = options.body;
    this.field.addEventListener("input", () => options.onInput(this.field.value));
    this.field.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        void this.send();
      } else if (event.key === "Escape" && options.onCancel !== undefined) {
        event.preventDefault();
        options.onCancel();
      }
    });
    // Files dropped on the box are attached as pasted ones are.
    this.field.addEventListener("dragover", (event) => {
      if (event.dataTransfer?.types.includes("Files") === true) event.preventDefault();
    });
    this.field.addEventListener("drop", (event) => {
      const files = Array.from(event.dataTransfer?.files ?? []);
      if (files.length === 0) return;
      event.preventDefault();
      for (const file of files) void this.attach(file);
    });
    this.field.addEventListener("paste", (event) => {
      const files = Array.from(event.clipboardData?.files ?? []);
      if (files.length === 0) return;
      event.preventDefault();
      for (const file of files) void this.attach(file);
    });
    const picker = el("input", { type: "file", class: "ui-field zc-file", multiple: "", hidden: "" });
    picker.addEventListener("change", () => {
      for (const file of Array.from(picker.files ?? [])) void this.attach(file);
      picker.value = "";
    });
    const attachButton = el("button", { type: "button", class: "ui-button zc-attach" }, "Attach a file");
    attachButton.addEventListener("click", () => picker.click());
    this.sendButton = el("button", { type: "button", class: "ui-button zc-send" }, options.send);
    this.sendButton.addEventListener("click", () => void this.send());
    const buttons = el("div", { class: "zc-buttons" }, attachButton, picker);
    if (options.onPick !== undefined) {
      const pickButton = el("button", { type: "button", class: "ui-button zc-pick", title: "Then click a block or a diagram node of the page" }, "Pick a place");
      pickButton.addEventListener("click", () => options.onPick?.());
      buttons.append(pickButton);
    }
    buttons.append(this.sendButton);
    if (options.onCancel !== undefined) {
      const cancel = el("button", { type: "button", class: "ui-button zc-cancel" }, "Cancel");
      cancel.addEventListener("click", () => options.onCancel?.());
      buttons.append(cancel);
    }
    this.dictation = options.dictation === undefined ? undefined : new DictationHelper(this.field, options.dictation);
    this.root = el("div", { class: "zc-composer" }, this.addressees, this.field, this.dictation?.bar ?? null, this.placeChips, this.chips, this.status, buttons);
    this.drawAddressees();
  }

  // The agents to choose from, drawn again when they change; a choice made stays.
  drawAddressees(): void {
    const names = this.options.agents?.() ?? [];
    const chosen = new Set(this.chosenAgents());
    this.addressees.hidden = names.length < 2;
    this.addressees.replaceChildren(
      el("legend", {}, "To"),
      ...names.map((name) => {
        const box = el("input", { type: "checkbox", class: "ui-check zc-to-agent", value: name });
        box.checked = chosen.has(name);
        return el("label", { class: "zc-to-choice" }, box, ` ${name}`);
      }),
    );
  }

  private chosenAgents(): string[] {
    return Array.from(this.addressees.querySelectorAll<HTMLInputElement>(".zc-to-agent:checked")).map((box) => box.value);
  }

  // Takes a picked place into the message, shown as a chip the human can take out.
  addPlace(place: PickedPlace): void {
    this.places.push(place);
    const remove = el("button", { type: "button", class: "ui-button zc-remove", "aria-label": `Take out ${place.label}` }, "×");
    const chip = el("li", { class: "zc-picked-place" }, place.label, remove);
    this.chipOf.set(place, chip);
    remove.addEventListener("click", () => {
      const at = this.places.indexOf(place);
      if (at >= 0) this.places.splice(at, 1);
      this.chipOf.delete(place);
      chip.remove();
    });
    this.placeChips.append(chip);
    this.field.focus();
  }

  focus(): void {
    this.field.focus();
  }

  // A text put in the field, as if typed there.
  fill(text: string): void {
    this.field.value = text;
    this.options.onInput(text);
    this.field.focus();
  }

  // A text sent at once, with the files attached so far.
  sendText(text: string): Promise<void> {
    if (this.sending) return Promise.resolve();
    this.fill(text);
    return this.send();
  }

  private async attach(file: File): Promise<void> {
    const chip = el("li", { class: "zc-upload", "data-state": "uploading" });
    const meter = el("progress", { max: "1", value: "0", "aria-label": `Uploading ${file.name || "the picture"}` });
    const name = el("span", { class: "zc-upload-name" }, file.name || "pasted picture");
    chip.append(name, meter);
    if (file.type.startsWith("image/")) {
      const preview = el("img", { class: "zc-preview", alt: file.name || "pasted picture" });
      preview.src = URL.createObjectURL(file);
      chip.prepend(preview);
    }
    this.chips.append(chip);
    this.uploading += 1;
    try {
      const attachment = await upload(file, ({ loaded, total }) => {
        meter.value = total === 0 ? 1 : loaded / total;
      });
      this.attached.push(attachment);
      this.chipOf.set(attachment, chip);
      meter.remove();
      chip.dataset["state"] = "done";
      chip.dataset["attachment"] = attachment.id;
      name.textContent = attachment.name;
      const remove = el("button", { type: "button", class: "ui-button zc-remove", "aria-label": `Remove ${attachment.name}` }, "×");
      remove.addEventListener("click", () => {
        const at = this.attached.indexOf(attachment);
        if (at >= 0) this.attached.splice(at, 1);
        this.chipOf.delete(attachment);
        chip.remove();
      });
      chip.append(remove);
    } catch (error) {
      meter.remove();
      chip.dataset["state"] = "refused";
      chip.append(el("span", { class: "zc-refusal", role: "alert" }, error instanceof Error ? error.message : String(error)));
    } finally {
      this.uploading -= 1;
    }
  }

  private async send(): Promise<void> {
    if (this.sending) return;
    if (this.uploading > 0) {
      this.status.textContent = "Wait for the upload to finish.";
      return;
    }
    const body = this.field.value;
    if (body.trim() === "" && this.attached.length === 0) {
      this.status.textContent = "Write something first.";
      return;
    }
    this.sending = true;
    this.sendButton.disabled = true;
    this.status.textContent = "";
    const files = [...this.attached];
    const places = [...this.places];
    try {
      await this.options.onSend(
        body,
        files.map((attachment) => attachment.id),
        places,
        this.chosenAgents(),
      );
      this.keepWhatCameAfter(body, files, places);
    } catch (error) {
      this.status.textContent = error instanceof Error ? error.message : String(error);
    } finally {
      this.sending = false;
      this.sendButton.disabled = false;
    }
  }

  // Takes out what was sent and keeps what the human wrote, attached or picked while
  // it was on its way: the words typed after the sent text stay as the next draft.
  private keepWhatCameAfter(body: string, files: Attachment[], places: PickedPlace[]): void {
    const now = this.field.value;
    const rest = textAfterSend(now, body);
    this.field.value = rest;
    if (rest !== "") this.options.onInput(rest);
    for (const sent of [...files, ...places]) {
      this.chipOf.get(sent)?.remove();
      this.chipOf.delete(sent);
    }
    this.attached.splice(0, this.attached.length, ...withoutSent(this.attached, files));
    this.places.splice(0, this.places.length, ...withoutSent(this.places, places));
    for (const refused of this.chips.querySelectorAll('[data-state="refused"]')) refused.remove();
  }
}
