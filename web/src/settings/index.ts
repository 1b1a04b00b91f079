// The settings page: one tab per group a person recognises (General, Appearance,
// Agents, Integrations, Advanced; `/settings/<group>`), each group's settings in
// sections by area with their labels and controls; the Integrations tab also with the
// integrations (checks, enable, disable), the Git panel and the plugins; Agents with the
// dictation's rule book and dictionary; Advanced with the flags and the extension's
// pairing. An area's address (`/settings/dictation`) opens its group at its section.
// Under them the tour, to take it (again).
import { call } from "../api";
import { el } from "../dom";
import { drawDictionary, drawRuleBook, drawTransitionOffers } from "./dictation";
import { drawGitPanel } from "./git";
import { drawIntegrations } from "./integrations";
import { drawPluginsPanel } from "./plugins";
import { drawExtensionPairing } from "../links/extension_pairing";
import { drawSettingRow } from "./setting_row";
import { advancedGroup, settingGroups, settingTexts } from "./texts";
import type { SettingArea, SettingGroup, SettingText } from "./texts";
import { drawTourOpener } from "../tour/open_tour";
import { drawAgentTools, takeAgents } from "./agent_tools";
import type { Flag, GitReport, SettingEntry, SettingsOverview } from "../generated/records";
import "./settings.css";


export const integrationsTab = "integrations";

// The settings open on the tab shown last, "appearance" the first time.
let lastTab = "appearance";
export function lastSettingsTab(): string {
  return lastTab;
}

// The area of a key: its first part ("appearance" of "appearance.theme"); a key without
// one belongs to the server's.
export function areaOf(key: string): string {
  const dot = key.indexOf(".");
  return dot < 0 ? "server" : key.slice(0, dot);
}

export function groupOfArea(area: string): SettingGroup {
  return settingGroups.find((group) => group.areas.some((known) => known.id === area)) ?? (settingGroups.find((group) => group.id === advancedGroup) as SettingGroup);
}

// The areas a group shows: its own, and for Advanced every area no group names.
function areasOf(group: SettingGroup, settings: SettingEntry[]): SettingArea[] {
  const areas = [...group.areas];
  if (group.id !== advancedGroup) return areas;
  for (const entry of settings) {
    const area = areaOf(entry.key);
    if (groupOfArea(area).id === advancedGroup && !areas.some((known) => known.id === area)) areas.push({ id: area, title: area });
  }
  return areas;
}

function textOf(entry: SettingEntry, flags: Flag[]): SettingText | undefined {
  const known = settingTexts[entry.key];
  if (known !== undefined) return known;
  const flag = flags.find((candidate) => `flags.${candidate.name}` === entry.key);
  return flag === undefined ? undefined : { label: flag.title, description: flag.description, control: { kind: "switch" } };
}

function tabLink(group: SettingGroup, shown: string): HTMLElement {
  const link = el("a", { class: "settings-tab", href: `/settings/${encodeURIComponent(group.id)}`, "data-tab": group.id }, group.title);
  if (group.id === shown) link.setAttribute("aria-current", "page");
  return link;
}

function reloadingIntegrations(): HTMLElement {
  const integrations = el("div", { class: "settings-integrations" });
  const reload = (): void => {
    call("integration.list").then(
      (answer) => integrations.replaceChildren(drawIntegrations(answer.integrations, reload)),
      () => undefined,
    );
  };
  reload();
  return integrations;
}

// What an area shows beside its settings.
function areaExtras(area: string, list: SettingsOverview, redraw: (tab: string) => void): HTMLElement[] {
  if (area === "dictation") return [drawRuleBook(), drawDictionary()];
  if (area === "agents") return [drawAgentTools(list.agents)];
  if (area === "flags") return [drawExtensionPairing()];
  if (area === "plugins") return [drawPluginsPanel(() => redraw("plugins"))];
  if (area === "git") {
    const reloadGit = async (): Promise<GitReport> => (await call("config.list")).git;
    return [drawGitPanel(list.git, reloadGit)];
  }
  return [];
}

function drawSection(area: SettingArea, list: SettingsOverview, redraw: (tab: string) => void): HTMLElement | undefined {
  const rows = list.settings.filter((entry) => areaOf(entry.key) === area.id).map((entry) => drawSettingRow(entry, textOf(entry, list.flags)));
  const extras = areaExtras(area.id, list, redraw);
  if (rows.length === 0 && extras.length === 0) return undefined;
  return el(
    "section",
    { class: "settings-section", id: `settings-area-${area.id}`, "data-area": area.id, "aria-labelledby": `settings-area-${area.id}-title` },
    el("h2", { class: "settings-section-title", id: `settings-area-${area.id}-title` }, area.title),
    rows.length === 0 ? null : el("div", { class: "settings-rows" }, ...rows),
    ...extras,
  );
}

export async function drawSettings(
  isCurrent: () => boolean,
  view: HTMLElement,
  tab?: string,
  openDocument?: (id: string) => void,
): Promise<void> {
  const list = await call("config.list");
  if (!isCurrent()) return;
  takeAgents(
    list.settings.map((entry) => entry.key),
    list.offers,
  );
  const named = settingGroups.find((group) => group.id === tab);
  // An area's address opens the group that holds it, at the area.
  const appearance = settingGroups.find((each) => each.id === "appearance");
  const group = named ?? (tab === undefined ? appearance : groupOfArea(tab)) ?? settingGroups[0];
  if (group === undefined) return;
  lastTab = group.id;
  const focusArea = named === undefined ? tab : undefined;
  const redraw = (next: string): void => void drawSettings(isCurrent, view, next, openDocument);
  const panel = el("div", { class: "settings-panel", "data-tab": group.id });
  if (group.id === integrationsTab) panel.append(el("section", { class: "settings-section", "data-area": "integrations" }, el("h2", { class: "settings-section-title" }, "Connected services"), reloadingIntegrations()));
  for (const area of areasOf(group, list.settings)) {
    const section = drawSection(area, list, redraw);
    if (section !== undefined) panel.append(section);
  }
  const offers = await drawTransitionOffers();
  if (!isCurrent()) return;
  const contents = el(
    "nav",
    { class: "settings-contents", "aria-label": `${group.title} sections` },
    ...Array.from(panel.querySelectorAll<HTMLElement>(".settings-section[id]")).map((section) =>
      el("a", { href: `#${section.id}`, class: "settings-contents-link" }, section.querySelector("h2")?.textContent ?? ""),
    ),
  );
  view.replaceChildren(
    el(
      "main",
      { class: "settings", id: "settings" },
      el("header", { class: "settings-head" }, el("h1", {}, "Settings"), offers),
      el(
        "div",
        { class: "settings-layout" },
        el("aside", { class: "settings-side" }, el("nav", { class: "settings-tabs", "aria-label": "Settings groups" }, ...settingGroups.map((each) => tabLink(each, group.id))), contents),
        el(
          "div",
          { class: "settings-body" },
          el("h2", { class: "settings-group-title" }, group.title),
          panel,
          ...(openDocument === undefined ? [] : [el("section", { class: "settings-section settings-tour" }, el("h2", { class: "settings-section-title" }, "Tour"), drawTourOpener(openDocument, true))]),
        ),
      ),
    ),
  );
  if (focusArea !== undefined) document.getElementById(`settings-area-${focusArea}`)?.scrollIntoView({ block: "start" });
}
