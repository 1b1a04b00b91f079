// An agent's controls, drawn from `agent.controls`: Stop, and pickers for its model,
// effort and permission mode. What cannot work is disabled with its reason; a switch
// asked while the agent works shows as pending until its turn ends. A switch that
// comes with a notice (a restart, say) shows it and waits for the human to confirm.
// Full access is given only in the zenip app, never from a browser page.
import { call, MethodError } from "../api";
import { inApp } from "../app_bridge";
import { button } from "../controls";
import { el } from "../dom";
import type { Capability, ControlsResult as Controls, ProductOption as Option } from "../generated/records";

type Setting = "model" | "effort" | "permission";

const fullAccessWhy = "Only the zenip app gives an agent full access.";

function picker(
  setting: Setting,
  controls: Controls,
  choices: Option[],
  whole: Capability | undefined,
  act: (setting: Setting, value: string) => void,
): HTMLElement {
  const select = el("select", { class: "ui-select agent-picker", "data-setting": setting, "aria-label": setting });
  const current = controls.settings[setting];
  if (current == null) select.append(el("option", { value: "", disabled: "", selected: "" }, "—"));
  for (const choice of choices) {
    const option = el("option", { value: choice.id }, choice.label);
    const capability = setting === "permission" ? controls.capabilities.permission[choice.id] : undefined;
    const why = choice.id === "full" && setting === "permission" && !inApp() ? fullAccessWhy : capability?.why;
    if (capability?.support === "no" || (setting === "permission" && choice.id === "full" && !inApp())) {
      option.disabled = true;
      if (why != null) option.title = why;
    }
    option.selected = choice.id === current;
    select.append(option);
  }
  if (whole?.support === "no") {
    select.disabled = true;
    if (whole.why != null) select.title = whole.why;
  }
  select.addEventListener("change", () => act(setting, select.value));
  const pending = controls.pending?.[setting];
  return el(
    "label",
    { class: "agent-setting" },
    setting,
    select,
    pending == null ? null : el("span", { class: "agent-pending" }, `pending: ${pending}`),
  );
}

export async function drawControls(session: string, name: string): Promise<HTMLElement> {
  const box = el("div", { class: "agent-controls", "data-agent": name });
  const status = el("p", { class: "agent-control-status", role: "status" });
  let controls: Controls;
  try {
    controls = await call("agent.controls", { session, name });
  } catch (error) {
    status.textContent = error instanceof MethodError ? error.message : String(error);
    box.append(status);
    return box;
  }
  const report = <T>(promise: Promise<T>, done: (answer: T) => string): void => {
    status.textContent = "…";
    promise.then(
      (answer) => (status.textContent = done(answer)),
      (error: unknown) => (status.textContent = error instanceof MethodError ? error.message : String(error)),
    );
  };
  const stop = el("button", { type: "button", class: "ui-button agent-stop" }, "Stop");
  if (controls.capabilities.stop.support === "no") {
    stop.disabled = true;
    stop.title = controls.capabilities.stop.why ?? "";
  }
  stop.addEventListener("click", () =>
    report(call("agent.control", { session, name, action: "stop" }), () => `${name} stopped`),
  );
  const notice = el("div", { class: "agent-notice", role: "alertdialog", hidden: "" });
  const send = (setting: Setting, value: string): void =>
    report(call("agent.control", { session, name, action: "set", [setting]: value }), (answer) =>
      answer.outcome === "pending" ? `pending until ${name} ends its turn` : `${setting} switched`,
    );
  const act = (setting: Setting, value: string): void => {
    const capability = setting === "permission" ? controls.capabilities.permission[value] : controls.capabilities[setting];
    if (capability?.support !== "restart" || capability.why == null) {
      send(setting, value);
      return;
    }
    const confirm = button("Confirm", { class: "agent-notice-confirm" }, "primary");
    const cancel = button("Cancel", { class: "agent-notice-cancel" });
    const close = (): void => {
      notice.hidden = true;
      notice.replaceChildren();
    };
    confirm.addEventListener("click", () => {
      close();
      send(setting, value);
    });
    cancel.addEventListener("click", () => {
      close();
      const select = box.querySelector<HTMLSelectElement>(`select[data-setting="${setting}"]`);
      if (select !== null) select.value = controls.settings[setting] ?? "";
    });
    notice.replaceChildren(el("p", { class: "agent-notice-text" }, capability.why), el("div", { class: "agent-notice-buttons" }, confirm, cancel));
    notice.hidden = false;
  };
  box.append(
    el("div", { class: "agent-control-row" }, stop, controls.working ? el("span", { class: "agent-busy" }, "working") : null),
    picker("model", controls, controls.models, controls.capabilities.model, act),
    picker("effort", controls, controls.efforts, controls.capabilities.effort, act),
    picker("permission", controls, controls.permissions, undefined, act),
    notice,
    status,
  );
  return box;
}
