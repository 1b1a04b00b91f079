// The pages' own copy of the keyboard shortcuts: each action's name (its key under
// `shortcuts` in config.toml), what the settings page calls it, and the combination it
// takes when the file sets none. A combination is written as the pages compare it: the
// modifiers held, out of Ctrl, Alt, Shift and Cmd (the meta key) in this order, then the
// key's code ("KeyC", "Digit1", "Backslash"), joined by "+".

export type ShortcutAction =
  | "pick"
  | "reopen_tab"
  | "review_next"
  | "review_previous"
  | "review_find_file"
  | "move_page"
  | "reveal_page"
  | "copy_block_link"
  | "turn_into_text"
  | "turn_into_heading_1"
  | "turn_into_heading_2"
  | "turn_into_heading_3"
  | "turn_into_task"
  | "turn_into_bullet"
  | "turn_into_numbered"
  | "turn_into_toggle"
  | "turn_into_code"
  | "turn_into_page"
  | "hide_ui"
  | "focus_all"
  | "focus_conversation"
  | "focus_code";

export interface ShortcutEntry {
  action: ShortcutAction;
  label: string;
  keys: string;
}

export const shortcutCatalogue: readonly ShortcutEntry[] = [
  { action: "pick", label: "Pick on the page", keys: "Shift+Cmd+KeyC" },
  { action: "reopen_tab", label: "Reopen the closed tab", keys: "Shift+Cmd+KeyT" },
  { action: "review_next", label: "Next place of the conversation", keys: "KeyN" },
  { action: "review_previous", label: "Previous place of the conversation", keys: "KeyP" },
  { action: "review_find_file", label: "Find a file", keys: "KeyT" },
  { action: "move_page", label: "Move the page to …", keys: "Shift+Cmd+KeyM" },
  { action: "reveal_page", label: "Show in the page list", keys: "Alt+Cmd+KeyL" },
  { action: "copy_block_link", label: "Copy link to block", keys: "Alt+Cmd+KeyC" },
  { action: "turn_into_text", label: "Turn into text", keys: "Alt+Cmd+Digit0" },
  { action: "turn_into_heading_1", label: "Turn into heading 1", keys: "Alt+Cmd+Digit1" },
  { action: "turn_into_heading_2", label: "Turn into heading 2", keys: "Alt+Cmd+Digit2" },
  { action: "turn_into_heading_3", label: "Turn into heading 3", keys: "Alt+Cmd+Digit3" },
  { action: "turn_into_task", label: "Turn into a task", keys: "Alt+Cmd+Digit4" },
  { action: "turn_into_bullet", label: "Turn into a bulleted list", keys: "Alt+Cmd+Digit5" },
  { action: "turn_into_numbered", label: "Turn into a numbered list", keys: "Alt+Cmd+Digit6" },
  { action: "turn_into_toggle", label: "Turn into a toggle", keys: "Alt+Cmd+Digit7" },
  { action: "turn_into_code", label: "Turn into code", keys: "Alt+Cmd+Digit8" },
  { action: "turn_into_page", label: "Turn into a page", keys: "Alt+Cmd+Digit9" },
  { action: "hide_ui", label: "Show/Hide UI", keys: "Cmd+Backslash" },
  { action: "focus_all", label: "Document, conversation and code", keys: "Ctrl+Cmd+Digit1" },
  { action: "focus_conversation", label: "Conversation and code", keys: "Ctrl+Cmd+Digit2" },
  { action: "focus_code", label: "Code alone", keys: "Ctrl+Cmd+Digit3" },
];

// The review keys act outside text fields, so they take a single key without modifiers.
export const singleKeyActions: ReadonlySet<ShortcutAction> = new Set(["review_next", "review_previous", "review_find_file"]);

// The pages' fixed keys, which no action may take: the tab keys, undo, save, the search
// palette, sending a reply, and the single keys of the book and its conversations.
export const fixedShortcuts: ReadonlySet<string> = new Set([
  "Ctrl+Tab",
  "Ctrl+Shift+Tab",
  "Shift+Cmd+BracketRight",
  "Shift+Cmd+BracketLeft",
  "Ctrl+KeyZ",
  "Cmd+KeyZ",
  "Ctrl+KeyS",
  "Cmd+KeyS",
  "Ctrl+KeyK",
  "Cmd+KeyK",
  "Ctrl+Enter",
  "Cmd+Enter",
  "BracketRight",
  "BracketLeft",
  "KeyG",
  "KeyC",
  "Escape",
  "Tab",
  "Enter",
]);

export function catalogueEntry(action: string): ShortcutEntry | undefined {
  return shortcutCatalogue.find((entry) => entry.action === action);
}
