// One setting on the settings page: its label and what it does, the control that fits
// it (a switch, a choice, a number with its unit, a text), where the value comes from
// in words, and "Use the default" once it is set here. A change is saved at once and
// says so beside the control. A setting that sends something off this computer says
// what it sends and to whom before it is turned on; nothing changes until the human
// allows it. A value the environment sets cannot be changed here.
import { call } from "../api";
import { el } from "../dom";
import { button, field, note, select, showNote, toggle } from "../controls";
import type { SettingControl, SettingText } from "./texts";
import { shortcutsInForce } from "../shortcuts/bindings";
import { agentChoices } from "./agent_tools";
import { combinationOf, isModifierOnly, refusalOf } from "../shortcuts/combination";
import type { JsonValue, SettingEntry } from "../generated/records";

// The typed text as the setting's kind: a number stays a number, a list is split at
// commas, anything else is text.
export function typedValue(current: unknown, text: string): JsonValue {
  if (typeof current === "number") {
    const number = Number(text);
    return text.trim() !== "" && Number.isFinite(number) ? number : text;
  }
  if (Array.isArray(current)) {
    return text
      .split(",")
      .map((part) => part.trim())
      .filter((part) => part !== "");
  }
  return text;
}

function shownValue(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (Array.isArray(value)) return value.map((part) => (typeof part === "string" ? part : JSON.stringify(part))).join(", ");
  if (typeof value === "string") return value;
  return JSON.stringify(value);
}

// The settings of a choice where only one value sends anything away, as the server's
// consent rule has it: pictures from other hosts are fetched on "load" alone, while
// "ask" and "block" send less.
const sendingChoice: Record<string, string> = { "privacy.external_images": "load" };

// Whether the new value of `key` turns on what sends data away: yes, the sending choice,
// or any value that is not empty.
function turnsOn(key: string, value: unknown): boolean {
  if (typeof value === "boolean") return value;
  if (Array.isArray(value)) return value.length > 0;
  const sending = sendingChoice[key];
  if (sending !== undefined) return value === sending;
  return value !== null && value !== "";
}

// Where the value comes from, said for people.
export function sourceWords(entry: SettingEntry): string {
  if (entry.source === "env") {
    return `Set by the environment variable ${entry.env ?? "of the server"}, so it cannot be changed here.`;
  }
  if (entry.source === "file") return "Changed here.";
  return "The default.";
}

// A setting the text table lacks (a newer server's) still gets a control that fits its value.
function fallbackControl(value: unknown): SettingControl {
  if (typeof value === "boolean") return { kind: "switch" };
  if (typeof value === "number") return { kind: "number", unit: "" };
  if (Array.isArray(value)) return { kind: "list" };
  return { kind: "text" };
}

// The input drawn for one setting: what it shows, and how it reads what the human set.
interface SettingInput {
  node: HTMLElement;
  input: HTMLInputElement | HTMLSelectElement;
  show: (value: unknown) => void;
  read: (current: unknown) => JsonValue;
}

// A shortcut is recorded, not typed: the field takes the next key press (a modifier alone
// waits for its key) and saves it unless the rules of the action refuse it, which the
// row then says. The press goes no further, so no action runs while recording.
function keysControl(action: string, named: Record<string, string>, say: (text: string) => void): SettingInput {
  const input = field({ ...named, class: "setting-value setting-mono setting-keys", readonly: "", spellcheck: "false", placeholder: "Press the keys" });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Tab" && !event.ctrlKey && !event.metaKey && !event.altKey) return;
    event.preventDefault();
    event.stopPropagation();
    if (isModifierOnly(event)) return;
    const combination = combinationOf(event);
    const refusal = refusalOf(action, combination, shortcutsInForce());
    if (refusal !== undefined) {
      say(refusal);
      return;
    }
    input.value = combination;
    input.dispatchEvent(new Event("change"));
  });
  return { node: input, input, show: (value) => (input.value = shownValue(value)), read: () => input.value };
}

function controlFor(spec: SettingControl, id: string, label: string, say: (text: string) => void): SettingInput {
  const named = { id, class: "setting-value", "aria-label": label };
  if (spec.kind === "keys") return keysControl(spec.action, named, say);
  if (spec.kind === "agent") {
    const input = select([], named);
    const show = (value: unknown): void => {
      const text = shownValue(value);
      input.replaceChildren(...agentChoices(text).map((choice) => el("option", { value: choice.value }, choice.label)));
      input.value = text;
    };
    return { node: input, input, show, read: () => (input.value === "" ? null : input.value) };
  }
  if (spec.kind === "switch") {
    const input = toggle(named);
    return { node: input, input, show: (value) => (input.checked = value === true), read: () => input.checked };
  }
  if (spec.kind === "choice") {
    const input = select(Object.entries(spec.choices).map(([value, words]) => ({ value, label: words })), named);
    const show = (value: unknown): void => {
      const text = shownValue(value);
      if (text !== "" && !Array.from(input.options).some((option) => option.value === text)) input.append(el("option", { value: text }, text));
      input.value = text;
    };
    return { node: input, input, show, read: () => input.value };
  }
  if (spec.kind === "number") {
    const input = field({
      ...named,
      type: "number",
      inputmode: "numeric",
      min: spec.min === undefined ? undefined : String(spec.min),
      max: spec.max === undefined ? undefined : String(spec.max),
      step: spec.step === undefined ? undefined : String(spec.step),
    });
    const node = el("span", { class: "setting-number" }, input, spec.unit === "" ? null : el("span", { class: "setting-unit" }, spec.unit));
    return { node, input, show: (value) => (input.value = shownValue(value)), read: () => (input.value.trim() === "" ? input.value : Number(input.value)) };
  }
  const input = field({
    ...named,
    class: spec.kind === "text" && spec.mono === true ? "setting-value setting-mono" : "setting-value",
    placeholder: spec.placeholder,
    spellcheck: "false",
  });
  const read = (current: unknown): JsonValue => (spec.kind === "list" ? typedValue([], input.value) : typedValue(current, input.value));
  return { node: input, input, show: (value) => (input.value = shownValue(value)), read };
}

export function drawSettingRow(entry: SettingEntry, text?: SettingText): HTMLElement {
  let current = entry;
  const label = text?.label ?? entry.key;
  const id = `setting-${entry.key.replace(/[^a-zA-Z0-9_-]/g, "-")}`;
  const answer = note({ class: "setting-answer" });
  const control = controlFor(text?.control ?? fallbackControl(entry.value), id, label, (refusal) => showNote(answer, refusal, false));
  const source = el("p", { class: "setting-source" });
  const consent = el("div", { class: "setting-consent", hidden: "" });
  const reset = button("Use the default", { class: "setting-unset" }, "quiet");
  const row = el(
    "div",
    { class: "setting", "data-key": entry.key, "data-kind": text?.control.kind ?? "other" },
    el(
      "div",
      { class: "setting-text" },
      el("label", { class: "setting-label", for: id }, label),
      text === undefined ? null : el("p", { class: "setting-description" }, text.description),
      source,
    ),
    el("div", { class: "setting-control" }, control.node, reset, answer),
    consent,
  );
  const show = (next: SettingEntry): void => {
    current = next;
    control.show(next.value);
    source.textContent = sourceWords(next);
    source.dataset["source"] = next.source;
    const fixed = next.source === "env";
    control.input.disabled = fixed;
    row.dataset["source"] = next.source;
    reset.hidden = next.source !== "file";
  };
  show(entry);
  const done = (promise: Promise<SettingEntry>, saved: string): void => {
    answer.textContent = "Saving…";
    delete answer.dataset["ok"];
    promise.then(
      (next) => {
        show(next);
        showNote(answer, saved, true);
      },
      (error: unknown) => {
        showNote(answer, error instanceof Error ? error.message : String(error), false);
        show(current);
      },
    );
  };
  const set = (value: JsonValue): void => done(call("settings.set", { key: entry.key, value }), "Saved");
  control.input.addEventListener("change", () => {
    const value = control.read(current.value);
    // A notice belongs to the value chosen last: one asked for an earlier choice goes,
    // its Allow with it.
    consent.hidden = true;
    consent.replaceChildren();
    // An agent setting set to none goes back to its default: no agent.
    if (value === null) {
      done(call("settings.unset", { key: entry.key }), "Back to the default");
      return;
    }
    if (entry.sends == null || !turnsOn(entry.key, value)) {
      set(value);
      return;
    }
    const allow = button("Allow", { class: "setting-allow" }, "primary");
    const cancel = button("Cancel", { class: "setting-cancel" });
    consent.replaceChildren(el("p", {}, `${label} sends data to ${entry.sends}, off this computer.`), el("p", { class: "setting-consent-actions" }, allow, " ", cancel));
    consent.hidden = false;
    allow.addEventListener("click", () => {
      consent.hidden = true;
      set(value);
    });
    cancel.addEventListener("click", () => {
      consent.hidden = true;
      show(current);
    });
  });
  reset.addEventListener("click", () => done(call("settings.unset", { key: entry.key }), "Back to the default"));
  return row;
}
