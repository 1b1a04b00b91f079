// The settings page: one tab per area of the settings (`/settings/<area>`), each
// setting with its value and where it comes from, set and unset; the Integrations tab
// with the integrations (checks, enable, disable) and the Git panel; the Plugins tab
// with the plugins known and a folder to trust. Under them the tour, to take it (again).
import { call } from "../api";
import { el } from "../dom";
import { drawDictionary, drawRuleBook, drawTransitionOffers } from "./dictation";
import { drawGitPanel } from "./git";
import type { GitReport } from "./git";
import { drawIntegrations } from "./integrations";
import { drawPluginsPanel } from "./plugins";
import { drawExtensionPairing } from "../links/extension_pairing";
import type { IntegrationEntry } from "./integrations";
import { drawSettingRow } from "./setting_row";
import { drawTourOpener } from "../tour/open_tour";
import type { SettingEntry } from "./setting_row";

interface SettingsList {
  settings: SettingEntry[];
  git: GitReport;
}

export const integrationsTab = "integrations";

// The area of a key: its first part ("appearance" of "appearance.theme"); a key without
// one belongs to the server's.
export function areaOf(key: string): string {
  const dot = key.indexOf(".");
  return dot < 0 ? "server" : key.slice(0, dot);
}

export function settingAreas(settings: SettingEntry[]): string[] {
  const areas: string[] = [];
  for (const entry of settings) {
    const area = areaOf(entry.key);
    if (!areas.includes(area)) areas.push(area);
  }
  return areas;
}

function tabLink(area: string, shown: string): HTMLElement {
  const link = el("a", { class: "settings-tab", href: `/settings/${encodeURIComponent(area)}`, "data-tab": area }, area);
  if (area === shown) link.setAttribute("aria-current", "page");
  return link;
}

export async function drawSettings(
  isCurrent: () => boolean,
  view: HTMLElement,
  tab?: string,
  openDocument?: (id: string) => void,
): Promise<void> {
  const list = await call<SettingsList>("config.list");
  if (!isCurrent()) return;
  const areas = settingAreas(list.settings);
  const shown = tab !== undefined && (areas.includes(tab) || tab === integrationsTab) ? tab : (areas.includes("appearance") ? "appearance" : areas[0] ?? integrationsTab);
  const panel = el("section", { class: "settings-panel", "data-tab": shown });
  if (shown === integrationsTab) {
    const reloadGit = async (): Promise<GitReport> => (await call<SettingsList>("config.list")).git;
    const integrations = el("div", {});
    const reload = (): void => {
      call<{ integrations: IntegrationEntry[] }>("integration.list").then(
        (answer) => integrations.replaceChildren(drawIntegrations(answer.integrations, reload)),
        () => undefined,
      );
    };
    reload();
    panel.append(integrations, el("h2", { class: "settings-group" }, "Git"), drawGitPanel(list.git, reloadGit));
  } else {
    panel.append(...list.settings.filter((entry) => areaOf(entry.key) === shown).map(drawSettingRow));
    if (shown === "dictation") panel.append(drawRuleBook(), drawDictionary());
    if (shown === "flags") panel.append(drawExtensionPairing());
    if (shown === "plugins") panel.append(drawPluginsPanel(() => void drawSettings(isCurrent, view, "plugins")));
  }
  const offers = await drawTransitionOffers();
  if (!isCurrent()) return;
  view.replaceChildren(
    el(
      "main",
      { class: "settings", id: "settings" },
      el("h1", {}, "Settings"),
      offers,
      el("nav", { class: "settings-tabs" }, ...areas.map((area) => tabLink(area, shown)), tabLink(integrationsTab, shown)),
      panel,
      ...(openDocument === undefined ? [] : [el("h2", { class: "settings-group" }, "Tour"), drawTourOpener(openDocument, true)]),
    ),
  );
}
