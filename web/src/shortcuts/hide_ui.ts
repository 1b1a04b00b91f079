// "Show/Hide UI": the top strip, the page list, the conversations and the agents go out
// of view, and come back at the next press; the page itself stays.
import "./shortcuts.css";

export function uiHidden(): boolean {
  return document.documentElement.dataset["ui"] === "hidden";
}

export function toggleUi(): void {
  if (uiHidden()) delete document.documentElement.dataset["ui"];
  else document.documentElement.dataset["ui"] = "hidden";
}
