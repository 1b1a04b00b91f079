// The tour's "guide" setup step: the person picks an agent tool and starts the guide
// with `tour.guide`; the block then says where the guide runs (a herdr pane, or a
// terminal window and why not herdr). The "agents" and "connect" steps are in
// setup_steps.ts. Outside the tour's own book each step only says so.
import type { PluginRender } from "../generated/records";
import { call } from "../api";
import { el } from "../dom";
import type { GuideStart } from "../generated/records";
import { agentsStep, connectStep } from "./setup_steps";

interface SetupData {
  step: string | null;
  acts: boolean;
}

const kinds: [string, string][] = [
  ["claude", "Claude Code"],
  ["opencode", "OpenCode"],
  ["codex", "Codex"],
];

function dataOf(plugin: PluginRender): SetupData | undefined {
  const data = plugin.data;
  if (typeof data !== "object" || data === null) return undefined;
  return data as unknown as SetupData;
}

export function whereTheGuideRuns(started: GuideStart): string {
  if (started.place === "herdr") return `The guide runs in herdr, in pane ${started.pane ?? ""}.`;
  const why = started.herdr != null && started.herdr !== "" ? ` zenip could not use herdr: ${started.herdr}.` : "";
  return `The guide runs in a terminal window.${why}`;
}

function guideStep(node: HTMLElement, acts: boolean): void {
  node.classList.add("setup-block", "setup-guide");
  if (!acts) {
    node.append(el("p", { class: "setup-note" }, "The guide starts from the tour's own book."));
    return;
  }
  const choice = el("select", { class: "ui-select guide-agent", "aria-label": "Agent tool for the guide" });
  for (const [value, label] of kinds) choice.append(el("option", { value }, label));
  const button = el("button", { type: "button", class: "ui-button guide-start" }, "Start the guide");
  const status = el("p", { class: "guide-status", role: "status" });
  button.addEventListener("click", () => {
    button.disabled = true;
    status.dataset["state"] = "starting";
    status.textContent = "Starting the guide…";
    call("tour.guide", { agent: choice.value }).then(
      (started) => {
        status.dataset["state"] = started.place;
        status.textContent = whereTheGuideRuns(started);
        button.disabled = false;
      },
      (error: unknown) => {
        status.dataset["state"] = "failed";
        status.textContent = error instanceof Error ? error.message : String(error);
        button.disabled = false;
      },
    );
  });
  node.append(el("div", { class: "guide-controls" }, choice, button), status);
}

const steps = new Map<string, (node: HTMLElement, acts: boolean) => void>([
  ["agents", agentsStep],
  ["connect", connectStep],
  ["guide", guideStep],
]);

// Draws the block and answers true for a known step; false leaves the block as it came.
export function setupBlockNode(node: HTMLElement, plugin: PluginRender): boolean {
  const data = dataOf(plugin);
  const step = typeof data?.step === "string" ? steps.get(data.step) : undefined;
  if (data === undefined || step === undefined) return false;
  step(node, data.acts);
  return true;
}
