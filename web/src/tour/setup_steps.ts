// The tour's first two setup steps, drawn from `integration.detect`: "agents" lists the
// agent tools and herdr found on this computer (where, which version, signed in, or how
// to install one), "connect" lists what zenip would install into each agent tool found
// (its skill, Claude Code's hooks, OpenCode's plugin) and installs one only when the
// person presses its Connect button. Both can look again after the person installed
// something.
import { call } from "../api";
import { el } from "../dom";
import type { ConnectedIntegration, DetectedAgent, DetectedTool, SetupReport } from "../generated/records";

// What each integration an agent tool takes changes on this computer.
const changes = new Map<string, string>([
  ["skill", "zenip's skill, which tells agents how to read and answer you"],
  ["claude-hooks", "zenip's hooks in Claude Code's settings, which report what the agent does"],
  ["opencode", "zenip's plugin in OpenCode's plugins, which reports what the agent does"],
]);

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function agentFoundText(agent: DetectedAgent): string {
  if (!agent.found) return `${agent.name} is not installed.`;
  const version = agent.version == null ? "" : `, version ${agent.version}`;
  let signed = "";
  if (agent.signed_in === true) signed = agent.account == null ? ", signed in" : `, signed in (${agent.account})`;
  else if (agent.signed_in === false) signed = ", not signed in";
  return `${agent.name} at ${agent.path ?? ""}${version}${signed}.`;
}

function agentRow(agent: DetectedAgent): HTMLElement {
  const row = el("li", { class: "setup-agent", "data-agent": agent.id, "data-found": String(agent.found) }, agentFoundText(agent));
  if (!agent.found) row.append(" Install it with ", el("code", {}, agent.install));
  return row;
}

function herdrRow(herdr: DetectedTool): HTMLElement {
  const row = el("li", { class: "setup-agent", "data-agent": "herdr", "data-found": String(herdr.found) });
  if (herdr.found) {
    row.append(`herdr at ${herdr.path ?? ""}${herdr.version == null ? "" : `, version ${herdr.version}`}.`);
  } else {
    row.append("herdr is not installed. Install it with ", el("code", {}, herdr.install));
  }
  return row;
}

function drawAgents(detection: SetupReport): HTMLElement[] {
  const found = detection.agents.some((agent) => agent.found);
  return [
    el("ul", { class: "setup-agents" }, ...detection.agents.map(agentRow), herdrRow(detection.herdr)),
    el(
      "p",
      { class: "setup-summary", "data-found": String(found) },
      found ? "You have an agent tool for the tour." : "No agent tool found: install one, then look again.",
    ),
  ];
}

function connectionRow(agent: DetectedAgent, connection: ConnectedIntegration, redraw: () => void): HTMLElement {
  const row = el("li", { class: "setup-connection", "data-integration": connection.id, "data-on": String(connection.on) });
  row.append(`${agent.name}: ${changes.get(connection.id) ?? connection.id}. `);
  if (connection.on) {
    row.append(el("span", { class: "setup-connected" }, "Connected."));
    return row;
  }
  const button = el("button", { type: "button", class: "ui-button setup-connect" }, "Connect");
  const answer = el("span", { class: "setup-answer", role: "status" });
  button.addEventListener("click", () => {
    button.disabled = true;
    answer.textContent = "";
    call("settings.integration.enable", { id: connection.id, features: [], inputs: {} }).then(redraw, (error: unknown) => {
      button.disabled = false;
      answer.dataset["state"] = "failed";
      answer.textContent = failureText(error);
    });
  });
  row.append(button, answer);
  return row;
}

function drawConnections(detection: SetupReport, redraw: () => void): HTMLElement[] {
  const rows: HTMLElement[] = [];
  // One skill serves every agent tool: offered once, with the first tool that takes it.
  const offered = new Set<string>();
  for (const agent of detection.agents) {
    if (!agent.found) continue;
    for (const connection of agent.connected) {
      if (offered.has(connection.id)) continue;
      offered.add(connection.id);
      rows.push(connectionRow(agent, connection, redraw));
    }
  }
  if (rows.length === 0) {
    return [el("p", { class: "setup-summary" }, "zenip found no agent tool it can connect to: install one first.")];
  }
  return [el("ul", { class: "setup-connections" }, ...rows)];
}

// Detects, draws with `draw`, and offers "Look again"; a failed detection shows its text.
function detectedStep(node: HTMLElement, draw: (detection: SetupReport, redraw: () => void) => HTMLElement[]): void {
  const body = el("div", { class: "setup-body", "aria-busy": "true" }, el("p", { class: "setup-loading" }, "Looking for agent tools…"));
  const again = el("button", { type: "button", class: "ui-button setup-again" }, "Look again");
  const redraw = (): void => {
    body.setAttribute("aria-busy", "true");
    call("integration.detect").then(
      (detection) => {
        body.replaceChildren(...draw(detection, redraw));
        body.removeAttribute("aria-busy");
      },
      (error: unknown) => {
        body.replaceChildren(el("p", { class: "setup-failed", role: "alert" }, failureText(error)));
        body.removeAttribute("aria-busy");
      },
    );
  };
  again.addEventListener("click", redraw);
  node.append(body, el("p", {}, again));
  redraw();
}

export function agentsStep(node: HTMLElement, acts: boolean): void {
  node.classList.add("setup-block", "setup-agents-step");
  if (!acts) {
    node.append(el("p", { class: "setup-note" }, "The agents on this computer show in the tour's own book."));
    return;
  }
  detectedStep(node, (detection) => drawAgents(detection));
}

export function connectStep(node: HTMLElement, acts: boolean): void {
  node.classList.add("setup-block", "setup-connect-step");
  if (!acts) {
    node.append(el("p", { class: "setup-note" }, "zenip connects to your agent tools from the tour's own book."));
    return;
  }
  detectedStep(node, drawConnections);
}
