// The settings page's integrations: each with whether it is on and ready and where it
// sends data, and its set-up step by step: every step in order with its outcome and,
// when it failed, the hint for its kind of failure. A step that takes what the human
// types has its field (a secret in a password field, never shown back: the checks
// answer only its length); an installing step's plan is shown before it runs. "Check"
// runs all steps in order, up to the first that fails; a step's own button runs it
// alone. Enable and Disable turn the integration on and off, Enable with what was typed.
import { call } from "../api";
import { el } from "../dom";
import { hintFor, inputOf, integrationSteps, plans, stepTitles } from "./setup_words";
import type { CheckResult, IntegrationEntry } from "../generated/records";

interface StepRow {
  step: string;
  node: HTMLElement;
  input?: HTMLInputElement;
  name?: string;
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function stepRow(id: string, step: string): StepRow {
  const input = inputOf(id, step);
  const field =
    input === undefined
      ? undefined
      : el("input", {
          type: input.secret ? "password" : "text",
          class: "ui-field integration-input",
          "aria-label": `${id}: ${stepTitles[step] ?? step}`,
          placeholder: input.placeholder,
          autocomplete: input.secret ? "new-password" : "off",
          spellcheck: "false",
          "data-input": input.name,
        });
  const plan = step === "plan" ? plans[id] : undefined;
  const node = el(
    "li",
    { class: "integration-step", "data-step": step, "data-status": plan === undefined ? "unchecked" : "plan" },
    el("span", { class: "integration-step-title" }, stepTitles[step] ?? step),
    field ?? null,
    plan === undefined ? el("button", { type: "button", class: "ui-button ui-quiet integration-step-check" }, "Check this step") : null,
    el("span", { class: "integration-step-status" }, plan === undefined ? "" : "shown"),
    plan === undefined ? el("pre", { class: "integration-step-out" }) : el("p", { class: "integration-step-plan" }, plan),
    el("p", { class: "integration-step-hint" }),
  );
  return { step, node, ...(field === undefined || input === undefined ? {} : { input: field, name: input.name }) };
}

function showResult(row: StepRow, result: CheckResult | undefined): void {
  if (row.step === "plan") return;
  row.node.dataset["status"] = result?.status ?? "unchecked";
  const status = row.node.querySelector(".integration-step-status");
  const out = row.node.querySelector(".integration-step-out");
  const hint = row.node.querySelector(".integration-step-hint");
  if (status !== null) status.textContent = result === undefined ? "" : result.status === "ok" ? "works" : result.status === "note" ? "note" : "failed";
  if (out !== null) out.textContent = result?.out ?? "";
  if (hint !== null) hint.textContent = result?.status === "failed" ? (hintFor(result.fail ?? undefined) ?? "") : "";
}

// What was typed, by input name; empty fields are left out, so the checks fall back
// to what is stored.
function typedInputs(rows: StepRow[]): Record<string, string> {
  const inputs: Record<string, string> = {};
  for (const row of rows) {
    const value = row.input?.value.trim() ?? "";
    if (row.name !== undefined && value !== "") inputs[row.name] = value;
  }
  return inputs;
}

function drawIntegration(entry: IntegrationEntry, reload: () => void): HTMLElement {
  const state = el("span", { class: "integration-state" }, entry.enabled ? "on" : "off", entry.ready ? "" : ", not ready");
  state.dataset["enabled"] = String(entry.enabled);
  const rows = (integrationSteps[entry.id] ?? []).map((step) => stepRow(entry.id, step));
  const steps = el("ol", { class: "integration-steps" }, ...rows.map((row) => row.node));
  const answer = el("p", { class: "integration-answer", role: "status" });
  const check = el("button", { class: "ui-button integration-check", type: "button" }, "Check");
  const toggle = el("button", { class: "ui-button integration-toggle", type: "button" }, entry.enabled ? "Disable" : "Enable");
  const run = (step: string | undefined): void => {
    answer.textContent = "";
    steps.dataset["state"] = "checking";
    call("integration.check", { id: entry.id, inputs: typedInputs(rows), ...(step === undefined ? {} : { step }) }).then(
      (outcome) => {
        const results = outcome.results;
        for (const row of rows) {
          if (step === undefined || row.step === step) showResult(row, results.find((result) => result.step === row.step));
        }
        steps.dataset["state"] = "done";
      },
      (error: unknown) => {
        answer.textContent = failureText(error);
        steps.dataset["state"] = "done";
      },
    );
  };
  check.addEventListener("click", () => run(undefined));
  for (const row of rows) row.node.querySelector(".integration-step-check")?.addEventListener("click", () => run(row.step));
  toggle.addEventListener("click", () => {
    answer.textContent = "";
    const change = entry.enabled
      ? call("settings.integration.disable", { id: entry.id })
      : call("settings.integration.enable", { id: entry.id, features: [], inputs: typedInputs(rows) });
    change.then(reload, (error: unknown) => {
      answer.textContent = failureText(error);
    });
  });
  return el(
    "div",
    { class: "integration", "data-integration": entry.id },
    el("h3", {}, entry.id),
    state,
    entry.sends == null ? null : el("span", { class: "integration-sends" }, `sends to ${entry.sends}`),
    check,
    toggle,
    steps,
    answer,
  );
}

export function drawIntegrations(entries: IntegrationEntry[], reload: () => void): HTMLElement {
  return el("section", { class: "integrations", id: "settings-integrations" }, ...entries.map((entry) => drawIntegration(entry, reload)));
}
