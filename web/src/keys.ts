// The keyboard of the pages: Ctrl+Tab (and Cmd+Shift+brackets) between the session's
// tabs, `n`/`]` and `p`/`[` between the pages of a book, `g` to its navigation, Escape
// to close the navigation's drawer, and Ctrl/Cmd+Z for the page's own undo. Letters are
// left alone while the human types. Before those, the shortcuts of the actions (see
// shortcuts/): a key bound to an action runs it; the single keys of the reviews only
// outside text fields, and a key whose action does nothing where it is pressed (a
// review key away from a review) keeps its own meaning.
import { isTyping } from "./dom";
import { actionOf } from "./shortcuts/bindings";
import type { ShortcutAction } from "./shortcuts/catalogue";
import { combinationOf, hasModifier, isModifierOnly } from "./shortcuts/combination";

export interface KeyActions {
  // The menu learns that a tab key was handled here (so it does not act on it too).
  handledTabKey(): void;
  neighbourTab(step: 1 | -1): void;
  neighbourPage(step: "next" | "previous"): void;
  // True when the shown page undid something.
  undo(): boolean;
  focusNavigation(): void;
  // True when the drawer was open and is closed now.
  closeDrawer(): boolean;
  // True when the action did something here.
  shortcut(action: ShortcutAction): boolean;
}

function runShortcut(event: KeyboardEvent, actions: KeyActions): boolean {
  if (isModifierOnly(event)) return false;
  const combination = combinationOf(event);
  const action = actionOf(combination);
  if (action === undefined) return false;
  if (!hasModifier(combination) && isTyping(event.target)) return false;
  if (!actions.shortcut(action)) return false;
  event.preventDefault();
  return true;
}

export function installKeys(actions: KeyActions): void {
  document.addEventListener("keydown", (event) => {
    // Shift changes the bracket's `key` on most layouts, so the brackets go by `code`.
    const bracket = event.code === "BracketRight" ? 1 : event.code === "BracketLeft" ? -1 : 0;
    const tabKey = (event.ctrlKey && event.key === "Tab") || (event.metaKey && event.shiftKey && bracket !== 0);
    if (tabKey) {
      event.preventDefault();
      actions.handledTabKey();
      actions.neighbourTab(bracket === -1 || (event.key === "Tab" && event.shiftKey) ? -1 : 1);
      return;
    }
    if (runShortcut(event, actions)) return;
    if ((event.ctrlKey || event.metaKey) && !event.shiftKey && event.key === "z" && !isTyping(event.target)) {
      if (actions.undo()) event.preventDefault();
      return;
    }
    if (isTyping(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    switch (event.key) {
      case "n":
      case "]":
        actions.neighbourPage("next");
        break;
      case "p":
      case "[":
        actions.neighbourPage("previous");
        break;
      case "g":
        actions.focusNavigation();
        break;
      case "Escape":
        // The navigation's drawer closes wherever the focus is.
        if (!actions.closeDrawer()) return;
        break;
      default:
        return;
    }
    event.preventDefault();
  });
}
