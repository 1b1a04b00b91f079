// The combination in force for each action: the text config.toml holds under its key
// when the server answers one that is not empty, else the pages' own default. Read when
// the pages start and again whenever the settings change; the focus keys only while
// their flag `focus_views` is on (the server refuses to read them otherwise).
import { Latest } from "../latest";
import { settingValue } from "../settings/values";
import { shortcutCatalogue } from "./catalogue";
import type { ShortcutAction } from "./catalogue";

const focusActions: ReadonlySet<ShortcutAction> = new Set(["focus_all", "focus_conversation", "focus_code"]);

const inForce = new Map<ShortcutAction, string>();
// Until the settings are read, as the server said where it drew the page's switch.
let focusViews = typeof document !== "undefined" && document.documentElement.dataset["focusViews"] !== undefined;
const readings = new Latest();

for (const entry of shortcutCatalogue) if (!focusActions.has(entry.action)) inForce.set(entry.action, entry.keys);

async function read(): Promise<void> {
  const latest = readings.begin();
  const flag = (await settingValue("flags.focus_views")) === true;
  const wanted = shortcutCatalogue.filter((entry) => flag || !focusActions.has(entry.action));
  const values = await Promise.all(wanted.map((entry) => settingValue(`shortcuts.${entry.action}`)));
  // A later reading (the settings changed again meanwhile) wins over this one.
  if (!latest()) return;
  focusViews = flag;
  inForce.clear();
  wanted.forEach((entry, at) => {
    const value = values[at];
    inForce.set(entry.action, typeof value === "string" && value !== "" ? value : entry.keys);
  });
  // Says that the keys in force are read (the tests wait for it before pressing them).
  document.documentElement.dataset["shortcuts"] = "ready";
}

export function loadShortcuts(): Promise<void> {
  return read();
}

export function focusViewsOn(): boolean {
  return focusViews;
}

export function shortcutsInForce(): ReadonlyMap<ShortcutAction, string> {
  return inForce;
}

// The action bound to a combination, compared character for character.
export function actionOf(combination: string): ShortcutAction | undefined {
  for (const [action, keys] of inForce) if (keys === combination) return action;
  return undefined;
}
