// One permission request, as it shows in its thread and in the session's waiting list:
// the agent, the tool, the summary, the input (a command in a code block), a button
// per answer, and a message for a denial. Once decided it says how.
import { MethodError } from "../api";
import { el } from "../dom";
import type { PermissionOption, PermissionRequest } from "./requests";
import { decideRequest, decisionText, inputText } from "./requests";
import { appOnlyRefusal } from "./who_decides";

function failureOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function optionButton(option: PermissionOption, decide: (option: PermissionOption) => void): HTMLButtonElement {
  const button = el(
    "button",
    { type: "button", class: `ui-button zp-option zp-${option.behavior}`, "data-option": option.id },
    option.label,
  );
  button.addEventListener("click", () => decide(option));
  return button;
}

export interface CardActions {
  // The server's answer to a decision made here.
  decided(request: PermissionRequest): void;
  // The server refused the decision to this page: only the app may make it.
  refused(): void;
}

// Where the human decides when this page may not.
function elsewhere(): HTMLElement {
  return el("p", { class: "zp-elsewhere", role: "note" }, "Decide this in the zenip app: only the app may answer agents.");
}

// The input's `description` is the reason; its other entries are fields, a command in
// a code block; one that only says the summary again is left out.
function reasonAndFields(request: PermissionRequest): HTMLElement[] {
  const input = request.input;
  if (typeof input !== "object" || input === null || Array.isArray(input)) {
    if (input === null || input === undefined) return [];
    const { code, command } = inputText(request);
    return [el("pre", { class: command ? "zp-input zp-command" : "zp-input" }, el("code", {}, code))];
  }
  const entries = Object.entries(input as Record<string, unknown>);
  const parts: HTMLElement[] = [];
  const description = entries.find(([key]) => key === "description")?.[1];
  if (typeof description === "string" && description !== "") parts.push(el("p", { class: "zp-reason" }, description));
  const fields = entries.filter(([key, value]) => key !== "description" && !(typeof value === "string" && value === request.summary));
  if (fields.length === 0) return parts;
  parts.push(
    el(
      "dl",
      { class: "zp-fields" },
      ...fields.flatMap(([key, value]) => {
        const text = typeof value === "string" ? value : JSON.stringify(value, null, 2);
        const shown = key === "command" ? el("pre", { class: "zp-input zp-command" }, el("code", {}, text)) : el("code", {}, text);
        return [el("dt", {}, key), el("dd", { "data-field": key }, shown)];
      }),
    ),
  );
  return parts;
}

// A rule or place option: its button with what it keeps and where.
function ruleRow(option: PermissionOption, decide: (option: PermissionOption) => void): HTMLElement {
  return el(
    "li",
    { class: "zp-rule" },
    optionButton(option, decide),
    option.rule === undefined ? null : el("code", { class: "zp-rule-text" }, option.rule),
    option.place === undefined ? null : el("span", { class: "zp-place" }, option.place),
  );
}

// `decides`: whether this page may decide; else the card says where the human can.
export function drawRequest(request: PermissionRequest, decides: boolean, actions: CardActions): HTMLElement {
  const card = el(
    "section",
    { class: "zp-request", "data-request": request.id, "data-state": request.decision == null ? "open" : "decided" },
    el(
      "header",
      {},
      el("span", { class: "zp-agent" }, request.collaborator),
      " asks to use ",
      el("code", { class: "zp-tool" }, request.tool),
      request.summary == null ? null : " ",
      request.summary == null ? null : el("code", { class: "zp-summary" }, request.summary),
    ),
    ...reasonAndFields(request),
  );
  if (request.decision != null) {
    card.append(el("p", { class: "zp-decided", role: "status" }, decisionText(request.decision)));
    if (request.decision.message != null) card.append(el("p", { class: "zp-message" }, request.decision.message));
    return card;
  }
  if (!decides) {
    card.append(elsewhere());
    return card;
  }
  const options = request.options ?? [];
  const denies = options.some((option) => option.behavior === "deny");
  const message = denies
    ? el("input", {
        type: "text",
        class: "ui-field zp-deny-message",
        placeholder: "A message with a denial (optional)",
        "aria-label": "Message for the agent when you deny",
      })
    : null;
  const status = el("p", { class: "zp-status", role: "status" });
  const buttons = el("div", { class: "zp-options" });
  const rules = el("ul", { class: "zp-rules" });
  const decide = (option: PermissionOption): void => {
    for (const button of card.querySelectorAll<HTMLButtonElement>(".zp-option")) button.disabled = true;
    decideRequest(request.id, option.id, option.behavior === "deny" ? message?.value : undefined).then((answer) => actions.decided(answer), (error: unknown) => {
      if (error instanceof MethodError && error.message === appOnlyRefusal) {
        actions.refused();
        return;
      }
      status.textContent = failureOf(error);
      for (const button of card.querySelectorAll<HTMLButtonElement>(".zp-option")) button.disabled = false;
    });
  };
  const plain = options.filter((option) => option.rule === undefined && option.place === undefined);
  plain.forEach((option, at) => {
    const node = optionButton(option, decide);
    // The first plain option is the main button, unless it denies.
    if (at === 0 && option.behavior !== "deny") node.classList.add("ui-primary", "zp-main");
    buttons.append(node);
  });
  for (const option of options) if (option.rule !== undefined || option.place !== undefined) rules.append(ruleRow(option, decide));
  card.append(buttons);
  if (message !== null) card.append(message);
  card.append(status);
  if (rules.childElementCount > 0) {
    card.append(el("section", { class: "zp-rule-options" }, el("h4", {}, "From now on"), rules));
  }
  return card;
}
