// An agent's controls, drawn from `agent.controls`: Stop, and pickers for its model,
// effort and permission mode, each showing what the agent runs with now (a model the
// choices do not list, read from its transcript, shows as it is named). What cannot
// work is disabled with its reason; a switch asked while the agent works shows as
// pending until its turn ends. A switch that comes with a notice (a restart, say) shows
// it and waits for the human to confirm. After a switch the controls are read again and
// the line under them says what happened: the server answers "applied" also when the
// switch failed, and posts why into the agent's thread. Full access is given only in
// the zenip app, never from a browser page.
import { call, MethodError } from "../api";
import { inApp } from "../app_bridge";
import { noticeParts } from "../comments/notices";
import { button } from "../controls";
import { el } from "../dom";
import type { Capability, Comment, ControlsResult as Controls, Notice, ProductOption as Option } from "../generated/records";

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
  // What the agent runs with, when the choices do not name it: shown, not offered.
  else if (!choices.some((choice) => choice.id === current)) {
    select.append(el("option", { value: current, disabled: "", selected: "" }, current));
  }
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

// The words for a switch's value: its choice's label, else the value itself.
function valueLabel(controls: Controls, setting: Setting, value: string): string {
  const choices = setting === "model" ? controls.models : setting === "effort" ? controls.efforts : controls.permissions;
  return choices.find((choice) => choice.id === value)?.label ?? value;
}

// The newest notice that reports a switch of this agent's setting, in any thread of the
// session.
function newestSwitchNotice(threads: Comment[], name: string, setting: Setting): Notice | undefined {
  let newest: Notice | undefined;
  for (const thread of threads) {
    for (const notice of thread.notices ?? []) {
      if (notice.agent !== name || (notice.kind !== "switched" && notice.kind !== "not_switched")) continue;
      if ((notice.change?.setting ?? "model") !== setting || notice.change?.pending === true) continue;
      if (newest === undefined || Date.parse(notice.at) >= Date.parse(newest.at)) newest = notice;
    }
  }
  return newest;
}

const words = (notice: Notice): string => noticeParts(notice).map((part) => (typeof part === "string" ? part : part.textContent ?? "")).join("");

// What a switch that the server carried out did: the settings now in force tell whether
// it took, the thread's notice says it in the thread's words (why, when it failed).
function switchOutcome(fresh: Controls, threads: Comment[], name: string, setting: Setting, value: string): string {
  const label = valueLabel(fresh, setting, value);
  const notice = newestSwitchNotice(threads, name, setting);
  const told = notice !== undefined && notice.change?.to === value ? notice : undefined;
  if (fresh.settings[setting] === value) return told?.kind === "switched" ? words(told) : `${setting} switched to ${label}`;
  if (told?.kind === "not_switched") return words(told);
  return `Could not switch ${name} to ${label}`;
}

export async function drawControls(session: string, name: string): Promise<HTMLElement> {
  const box = el("div", { class: "agent-controls", "data-agent": name });
  const status = el("p", { class: "agent-control-status", role: "status" });
  let first: Controls;
  try {
    first = await call("agent.controls", { session, name });
  } catch (error) {
    status.textContent = error instanceof MethodError ? error.message : String(error);
    box.append(status);
    return box;
  }
  const report = (promise: Promise<string>): void => {
    status.textContent = "…";
    promise.then(
      (said) => (status.textContent = said),
      (error: unknown) => (status.textContent = error instanceof MethodError ? error.message : String(error)),
    );
  };
  // The controls as the server reads them now; a failed read keeps those on screen.
  const again = async (): Promise<Controls | undefined> => {
    try {
      const fresh = await call("agent.controls", { session, name });
      fill(fresh);
      return fresh;
    } catch {
      return undefined;
    }
  };
  const switched = async (setting: Setting, value: string): Promise<string> => {
    const answer = await call("agent.control", { session, name, action: "set", [setting]: value });
    if (answer.outcome === "pending") {
      void again();
      return `pending until ${name} ends its turn`;
    }
    const [fresh, threads] = await Promise.all([
      again(),
      call("comment.list", { session, include_resolved: true }).catch((): Comment[] => []),
    ]);
    if (fresh === undefined) return `asked ${name} to switch to ${value}; zenip cannot read what it runs with now`;
    return switchOutcome(fresh, threads, name, setting, value);
  };
  const fill = (controls: Controls): void => {
    const stop = el("button", { type: "button", class: "ui-button agent-stop" }, "Stop");
    if (controls.capabilities.stop.support === "no") {
      stop.disabled = true;
      stop.title = controls.capabilities.stop.why ?? "";
    }
    stop.addEventListener("click", () =>
      report(call("agent.control", { session, name, action: "stop" }).then(() => `${name} stopped`)),
    );
    const notice = el("div", { class: "agent-notice", role: "alertdialog", hidden: "" });
    const act = (setting: Setting, value: string): void => {
      const capability = setting === "permission" ? controls.capabilities.permission[value] : controls.capabilities[setting];
      if (capability?.support !== "restart" || capability.why == null) {
        report(switched(setting, value));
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
        report(switched(setting, value));
      });
      cancel.addEventListener("click", () => {
        close();
        const select = box.querySelector<HTMLSelectElement>(`select[data-setting="${setting}"]`);
        if (select !== null) select.value = controls.settings[setting] ?? "";
      });
      notice.replaceChildren(el("p", { class: "agent-notice-text" }, capability.why), el("div", { class: "agent-notice-buttons" }, confirm, cancel));
      notice.hidden = false;
    };
    box.replaceChildren(
      el("div", { class: "agent-control-row" }, stop, controls.working ? el("span", { class: "agent-busy" }, "working") : null),
      picker("model", controls, controls.models, controls.capabilities.model, act),
      picker("effort", controls, controls.efforts, controls.capabilities.effort, act),
      picker("permission", controls, controls.permissions, undefined, act),
      notice,
      status,
    );
  };
  fill(first);
  return box;
}
