// Light and dark: the appearance setting `appearance.theme` ("system", "light" or
// "dark") decides; "system", an unreadable setting or a server without the method
// follows the system's colour scheme, and changes with it.
import { call } from "./api";
import { Latest } from "./latest";
import { settingValue } from "./settings/values";

export type ThemeChoice = "system" | "light" | "dark";

const darkQuery = window.matchMedia("(prefers-color-scheme: dark)");
// The choice last read, kept in this browser: the pages start in it (and web/index.html
// puts it on the root before the first frame) instead of turning a moment later.
const keptKey = "zenip-theme-choice";
function keptChoice(): ThemeChoice {
  try {
    const kept = window.localStorage.getItem(keptKey);
    return kept === "light" || kept === "dark" ? kept : "system";
  } catch {
    return "system";
  }
}
function keepChoice(kept: ThemeChoice): void {
  try {
    window.localStorage.setItem(keptKey, kept);
  } catch {
    // A browser without storage starts from the system's colours.
  }
}
let choice: ThemeChoice = keptChoice();
const listeners: (() => void)[] = [];
// The switch's presses, and the write of the last one: a read of the setting waits for
// that write, and one asked before a later press is dropped, so an older value never
// turns the theme back under the reader.
const presses = new Latest();
let written: Promise<unknown> = Promise.resolve();

export function themeFor(chosen: ThemeChoice, systemDark: boolean): "light" | "dark" {
  if (chosen === "system") return systemDark ? "dark" : "light";
  return chosen;
}

function apply(): void {
  const theme = themeFor(choice, darkQuery.matches);
  const root = document.documentElement;
  if (root.dataset["theme"] === theme) return;
  root.dataset["theme"] = theme;
  root.style.colorScheme = theme;
  for (const listener of listeners) listener();
}

export function onThemeChange(listener: () => void): void {
  listeners.push(listener);
}

export async function loadThemeSetting(): Promise<void> {
  await written;
  const unpressed = presses.watch();
  const value = await settingValue("appearance.theme");
  const read: ThemeChoice = value === "light" || value === "dark" ? value : "system";
  if (!unpressed()) return;
  choice = read;
  keepChoice(read);
  apply();
}

export function startTheme(): void {
  apply();
  darkQuery.addEventListener("change", apply);
  void loadThemeSetting();
}

// The top bar's switch: shows the theme a press gives (the other one of the two) and
// writes it as the setting, which the settings page then shows too. The one web/index.html
// put in the top bar, labelled alike, is the one taken.
export function themeSwitch(): HTMLButtonElement {
  const button = document.querySelector<HTMLButtonElement>(".top-bar > button.theme-switch") ?? document.createElement("button");
  button.type = "button";
  button.className = "ui-button ui-quiet theme-switch";
  const label = (): void => {
    const next = themeFor(choice, darkQuery.matches) === "dark" ? "light" : "dark";
    button.dataset["next"] = next;
    button.textContent = next === "dark" ? "☾" : "☀";
    button.title = next === "dark" ? "Dark theme" : "Light theme";
    button.setAttribute("aria-label", button.title);
  };
  label();
  onThemeChange(label);
  button.addEventListener("click", () => {
    const next = button.dataset["next"] === "dark" ? "dark" : "light";
    choice = next;
    keepChoice(next);
    presses.invalidate();
    apply();
    written = call("settings.set", { key: "appearance.theme", value: next }).catch(() => undefined);
  });
  return button;
}
