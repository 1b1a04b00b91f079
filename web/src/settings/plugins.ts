// The settings page's Plugins tab, below the two plugin settings (whether plugins a book
// brings run, and the trusted folders): the plugins the server knows, built-in and
// installed, with where each comes from and the fences it draws, the problems of their
// manifests, and a folder to trust so that the plugins of the books in it run.
import { call } from "../api";
import { el } from "../dom";
import type { PluginListEntry } from "../generated/records";

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function drawPlugin(plugin: PluginListEntry): HTMLElement {
  const fences = plugin.fences ?? [];
  return el(
    "li",
    { class: "plugin-entry", "data-plugin": plugin.id, "data-origin": plugin.origin },
    el("strong", { class: "plugin-name" }, plugin.name === "" ? plugin.id : plugin.name),
    plugin.version == null ? null : el("span", { class: "plugin-version" }, ` ${plugin.version}`),
    el("span", { class: "plugin-origin" }, ` ${plugin.origin}`),
    fences.length === 0 ? null : el("code", { class: "plugin-fences" }, ` ${fences.join(", ")}`),
    plugin.description == null ? null : el("p", { class: "plugin-description" }, plugin.description),
  );
}

// Trusting a folder: the plugins of every book in or below it run without asking.
function drawTrust(trusted: () => void): HTMLElement {
  const folder = el("input", { class: "ui-field plugin-trust-folder", type: "text", placeholder: "/path/to/books", "aria-label": "folder to trust" });
  const button = el("button", { class: "ui-button plugin-trust-add", type: "button" }, "Trust folder");
  const answer = el("p", { class: "plugin-trust-answer", role: "status" });
  button.addEventListener("click", () => {
    answer.textContent = "";
    const chosen = folder.value.trim();
    if (chosen === "") {
      answer.textContent = "name the folder to trust";
      return;
    }
    call("plugins.trust", { folder: chosen }).then(trusted, (error: unknown) => {
      answer.textContent = failureText(error);
    });
  });
  return el("div", { class: "plugin-trust-form" }, folder, button, answer);
}

// `trusted`: called once a folder is trusted, to show the settings again.
export function drawPluginsPanel(trusted: () => void): HTMLElement {
  const list = el("ul", { class: "plugin-list" });
  const problems = el("ul", { class: "plugin-problems" });
  const answer = el("p", { class: "plugin-list-answer", role: "status" });
  call("plugin.list", {}).then(
    (listed) => {
      list.replaceChildren(...listed.plugins.map(drawPlugin));
      problems.replaceChildren(...listed.problems.map((problem) => el("li", {}, problem.message)));
      list.dataset["loaded"] = "true";
    },
    (error: unknown) => {
      answer.textContent = failureText(error);
    },
  );
  return el(
    "section",
    { class: "plugins-panel", id: "settings-plugins" },
    el("h2", { class: "settings-group" }, "Trust a folder"),
    drawTrust(trusted),
    el("h2", { class: "settings-group" }, "Plugins"),
    list,
    problems,
    answer,
  );
}
