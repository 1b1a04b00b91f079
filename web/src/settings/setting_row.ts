// One setting on the settings page: its key, its value (a switch for a yes/no setting,
// a field otherwise), where the value comes from (file, env or default), Set and Unset.
// A setting that sends something off this computer shows what it sends and to whom
// before it is turned on; nothing changes until the human allows it.
import { call } from "../api";
import { el } from "../dom";

export interface SettingEntry {
  key: string;
  value: unknown;
  source: string;
  env?: string;
  sends?: string;
}

// The typed text as the setting's kind: a number stays a number, a list is split at
// commas, anything else is text.
export function typedValue(current: unknown, text: string): unknown {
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

// Whether the new value turns on what sends data away: yes, or any value that is not empty.
function turnsOn(value: unknown): boolean {
  if (typeof value === "boolean") return value;
  if (Array.isArray(value)) return value.length > 0;
  return value !== null && value !== "";
}

export function drawSettingRow(entry: SettingEntry): HTMLElement {
  let current = entry;
  const isSwitch = typeof entry.value === "boolean";
  const input = isSwitch
    ? el("input", { class: "setting-value", type: "checkbox", "aria-label": entry.key })
    : el("input", { class: "setting-value", type: "text", "aria-label": entry.key });
  const source = el("span", { class: "setting-source" });
  const answer = el("p", { class: "setting-answer", role: "status" });
  const consent = el("p", { class: "setting-consent", hidden: "" });
  const row = el(
    "div",
    { class: "setting", "data-key": entry.key },
    el("label", { class: "setting-key" }, entry.key),
    input,
    source,
    el("button", { class: "setting-set", type: "button" }, "Set"),
    el("button", { class: "setting-unset", type: "button" }, "Unset"),
    consent,
    answer,
  );
  const show = (next: SettingEntry): void => {
    current = next;
    if (input.type === "checkbox") input.checked = next.value === true;
    else input.value = shownValue(next.value);
    source.textContent = next.env !== undefined && next.source === "env" ? `env ${next.env}` : next.source;
    source.dataset["source"] = next.source;
  };
  show(entry);
  const done = (promise: Promise<SettingEntry>): void => {
    answer.textContent = "";
    promise.then(show, (error: unknown) => {
      answer.textContent = error instanceof Error ? error.message : String(error);
      answer.dataset["ok"] = "false";
    });
  };
  const set = (value: unknown): void => done(call<SettingEntry>("settings.set", { key: entry.key, value }));
  row.querySelector(".setting-set")?.addEventListener("click", () => {
    const value = input.type === "checkbox" ? input.checked : typedValue(current.value, input.value);
    if (entry.sends === undefined || !turnsOn(value)) {
      set(value);
      return;
    }
    const allow = el("button", { class: "setting-allow", type: "button" }, "Allow");
    const cancel = el("button", { class: "setting-cancel", type: "button" }, "Cancel");
    consent.replaceChildren(`${entry.key} sends data to ${entry.sends}, off this computer. `, allow, " ", cancel);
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
  row.querySelector(".setting-unset")?.addEventListener("click", () => {
    done(call<SettingEntry>("settings.unset", { key: entry.key }));
  });
  return row;
}
