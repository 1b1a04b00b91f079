// The settings page's integrations: each with whether it is on and ready and where it
// sends data; "Check" runs its set-up checks (with values for its steps, STEP=VALUE
// per line) and shows each step's outcome; Enable and Disable turn it on and off.
import { call } from "../api";
import { el } from "../dom";

export interface IntegrationEntry {
  id: string;
  enabled: boolean;
  ready: boolean;
  sends?: string;
}

interface CheckStep {
  step: string;
  status: string;
  out: string;
}

// "site=example.atlassian.net" lines as an object; a line without "=" is left out.
export function stepInputs(text: string): Record<string, string> {
  const inputs: Record<string, string> = {};
  for (const line of text.split("\n")) {
    const at = line.indexOf("=");
    if (at < 0) continue;
    inputs[line.slice(0, at).trim()] = line.slice(at + 1).trim();
  }
  return inputs;
}

function stepsOf(answer: unknown): CheckStep[] {
  if (Array.isArray(answer)) return answer as CheckStep[];
  const object = answer as { results?: unknown; steps?: unknown } | null;
  const list = object?.results ?? object?.steps;
  return Array.isArray(list) ? (list as CheckStep[]) : [];
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function drawIntegration(entry: IntegrationEntry, reload: () => void): HTMLElement {
  const state = el("span", { class: "integration-state" }, entry.enabled ? "on" : "off", entry.ready ? "" : ", not ready");
  state.dataset["enabled"] = String(entry.enabled);
  const inputs = el("textarea", { class: "ui-field integration-inputs", rows: "1", placeholder: "STEP=VALUE", "aria-label": `${entry.id} step values` });
  const results = el("ol", { class: "integration-results" });
  const answer = el("p", { class: "integration-answer", role: "status" });
  const check = el("button", { class: "ui-button integration-check", type: "button" }, "Check");
  const toggle = el("button", { class: "ui-button integration-toggle", type: "button" }, entry.enabled ? "Disable" : "Enable");
  check.addEventListener("click", () => {
    answer.textContent = "";
    results.replaceChildren();
    call<unknown>("integration.check", { id: entry.id, inputs: stepInputs(inputs.value) }).then(
      (outcome) => {
        results.replaceChildren(
          ...stepsOf(outcome).map((step) =>
            el("li", { "data-status": step.status }, `${step.step}: ${step.status}${step.out === "" ? "" : ` — ${step.out}`}`),
          ),
        );
        results.dataset["done"] = "true";
      },
      (error: unknown) => {
        answer.textContent = failureText(error);
      },
    );
  });
  toggle.addEventListener("click", () => {
    answer.textContent = "";
    const change = entry.enabled
      ? call<unknown>("settings.integration.disable", { id: entry.id })
      : call<unknown>("settings.integration.enable", { id: entry.id, features: [], inputs: stepInputs(inputs.value) });
    change.then(reload, (error: unknown) => {
      answer.textContent = failureText(error);
    });
  });
  return el(
    "div",
    { class: "integration", "data-integration": entry.id },
    el("h3", {}, entry.id),
    state,
    entry.sends === undefined ? null : el("span", { class: "integration-sends" }, `sends to ${entry.sends}`),
    inputs,
    check,
    toggle,
    results,
    answer,
  );
}

export function drawIntegrations(entries: IntegrationEntry[], reload: () => void): HTMLElement {
  return el("section", { class: "integrations", id: "settings-integrations" }, ...entries.map((entry) => drawIntegration(entry, reload)));
}
