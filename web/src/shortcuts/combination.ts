// A key press in the form the shortcuts are written in, and the rules a combination
// recorded on the settings page must follow.
import { catalogueEntry, fixedShortcuts, singleKeyActions } from "./catalogue";
import type { ShortcutAction } from "./catalogue";

const modifierCodes = new Set(["ControlLeft", "ControlRight", "AltLeft", "AltRight", "ShiftLeft", "ShiftRight", "MetaLeft", "MetaRight", "OSLeft", "OSRight"]);

// A press of a modifier alone names no combination yet.
export function isModifierOnly(event: KeyboardEvent): boolean {
  return modifierCodes.has(event.code) || event.code === "";
}

export function combinationOf(event: KeyboardEvent): string {
  const parts: string[] = [];
  if (event.ctrlKey) parts.push("Ctrl");
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey) parts.push("Shift");
  if (event.metaKey) parts.push("Cmd");
  parts.push(event.code);
  return parts.join("+");
}

export function hasModifier(combination: string): boolean {
  return combination.includes("+");
}

// Why a combination cannot be recorded for `action`, or undefined when it can.
// `inForce` holds every action's combination now.
export function refusalOf(action: string, combination: string, inForce: ReadonlyMap<ShortcutAction, string>): string | undefined {
  const parts = combination.split("+");
  if (singleKeyActions.has(action as ShortcutAction)) {
    if (parts.length > 1) return "This key acts outside text fields: press a single key, without Ctrl, Alt, Shift or Cmd.";
  } else if (!parts.includes("Ctrl") && !parts.includes("Cmd")) {
    return "Hold Cmd or Ctrl with the key.";
  }
  if (fixedShortcuts.has(combination)) return `${combination} is a fixed shortcut of the pages.`;
  for (const [other, keys] of inForce) {
    if (other !== action && keys === combination) return `${combination} already does “${catalogueEntry(other)?.label ?? other}”.`;
  }
  return undefined;
}
