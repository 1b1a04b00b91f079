// The agents on the settings page: the table of the agent tools (each tool, who makes
// it, its program and where it was found, the one-shot command zenip runs, and the
// command config.toml holds for it), and the choices of the settings that name an
// agent (the clean-up and dictionary agents): the agents config.toml names, then the
// ones found on this computer, which the server writes into config.toml when picked.
import { el } from "../dom";
import type { AgentOffer, AgentToolEntry } from "../generated/records";

export interface AgentChoice {
  value: string;
  label: string;
}

let named: string[] = [];
let found: AgentOffer[] = [];

// What the settings list holds: the agents of config.toml (by their command keys) and
// the found ones.
export function takeAgents(settingKeys: string[], offers: AgentOffer[]): void {
  named = settingKeys.flatMap((key) => {
    const match = /^agents\.(.+)\.command$/.exec(key);
    return match?.[1] === undefined ? [] : [match[1]];
  });
  found = offers;
}

export function agentChoices(current: string): AgentChoice[] {
  const choices: AgentChoice[] = [{ value: "", label: "None" }];
  for (const name of named) choices.push({ value: name, label: name });
  for (const offer of found) {
    if (!named.includes(offer.name)) choices.push({ value: offer.name, label: `${offer.label}, found on this computer` });
  }
  if (current !== "" && !choices.some((choice) => choice.value === current)) choices.push({ value: current, label: current });
  return choices;
}

// A command line as one would type it: an empty word or one with spaces in quotes.
const quoted = (word: string): string => (word === "" || /\s|"/.test(word) ? JSON.stringify(word) : word);
const words = (command: string[] | null | undefined): string => (command == null || command.length === 0 ? "—" : command.map(quoted).join(" "));

export function drawAgentTools(tools: AgentToolEntry[]): HTMLElement {
  const head = ["Tool", "Made by", "Program", "Found at", "zenip runs", "In config.toml"];
  return el(
    "table",
    { class: "agent-tools", "aria-label": "Agent tools" },
    el("thead", {}, el("tr", {}, ...head.map((title) => el("th", { scope: "col" }, title)))),
    el(
      "tbody",
      {},
      ...tools.map((tool) =>
        el(
          "tr",
          { "data-tool": tool.name },
          el("th", { scope: "row" }, tool.label),
          el("td", { "data-label": "Made by" }, tool.provider),
          el("td", { "data-label": "Program" }, el("code", {}, tool.program)),
          el("td", { class: "agent-tool-path", "data-label": "Found at" }, tool.path ?? "not found"),
          el("td", { "data-label": "zenip runs" }, el("code", {}, words(tool.command))),
          el("td", { class: "agent-tool-configured", "data-label": "In config.toml" }, words(tool.configured)),
        ),
      ),
    ),
  );
}
