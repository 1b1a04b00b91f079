// The settings page: the panels drawn from `config.list`. Only the Git panel is here so far.
import { call } from "../api";
import { el } from "../dom";
import { drawGitPanel } from "./git";
import type { GitReport } from "./git";

interface SettingsList {
  git: GitReport;
}

export async function drawSettings(isCurrent: () => boolean, view: HTMLElement): Promise<void> {
  const list = await call<SettingsList>("config.list");
  if (!isCurrent()) return;
  const reload = async (): Promise<GitReport> => (await call<SettingsList>("config.list")).git;
  view.replaceChildren(
    el(
      "main",
      { class: "settings", id: "settings" },
      el("h1", {}, "Settings"),
      el("h2", { class: "settings-group" }, "Integrations"),
      drawGitPanel(list.git, reload),
    ),
  );
}
