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

// `decides`: whether this page may decide; else the card says where the human can.
export function drawRequest(request: PermissionRequest, decides: boolean, actions: CardActions): HTMLElement {
  const { code, command } = inputText(request);
  const card = el(
    "section",
    { class: "zp-request", "data-request": request.id, "data-state": request.decision === undefined ? "open" : "decided" },
    el(
      "header",
      {},
      el("span", { class: "zp-agent" }, request.collaborator),
      " asks to use ",
      el("code", { class: "zp-tool" }, request.tool),
    ),
    request.summary === undefined ? null : el("p", { class: "zp-summary" }, request.summary),
    el("pre", { class: command ? "zp-input zp-command" : "zp-input" }, el("code", {}, code)),
  );
  if (request.decision !== undefined) {
    card.append(el("p", { class: "zp-decided", role: "status" }, decisionText(request.decision)));
    if (request.decision.message !== undefined) card.append(el("p", { class: "zp-message" }, request.decision.message));
    return card;
  }
  if (!decides) {
    card.append(elsewhere());
    return card;
  }
  const message = el("input", {
    type: "text",
    class: "ui-field zp-deny-message",
    placeholder: "A message with a denial (optional)",
    "aria-label": "Message for the agent when you deny",
  });
  const status = el("p", { class: "zp-status", role: "status" });
  const buttons = el("div", { class: "zp-options" });
  const decide = (option: PermissionOption): void => {
    for (const button of buttons.querySelectorAll("button")) button.disabled = true;
    decideRequest(request.id, option.id, option.behavior === "deny" ? message.value : undefined).then((answer) => actions.decided(answer), (error: unknown) => {
      if (error instanceof MethodError && error.message === appOnlyRefusal) {
        actions.refused();
        return;
      }
      status.textContent = failureOf(error);
      for (const button of buttons.querySelectorAll("button")) button.disabled = false;
    });
  };
  for (const option of request.options ?? []) buttons.append(optionButton(option, decide));
  card.append(buttons, message, status);
  return card;
}
