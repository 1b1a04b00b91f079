// The answers an agent suggests with its message (`comment reply --suggest`), as
// buttons above the reply box while that message is the thread's newest and the setting
// `conversations.suggestions` is on: a click sends the answer, a shift-click puts it in
// the reply field first.
import { settingValue } from "../settings/values";
import { el } from "../dom";
import type { Thread } from "./threads";
import { lastMessage } from "./threads";

let shown = true;

// Read when the pages start and when the settings change; unreadable counts as on.
export async function loadSuggestionsSetting(): Promise<void> {
  shown = (await settingValue("conversations.suggestions")) !== false;
}

export interface SuggestionActions {
  send(text: string): void;
  fill(text: string): void;
}

// The buttons for the thread as it stands; none when its newest message suggests nothing.
export function drawSuggestions(slot: HTMLElement, thread: Thread, actions: SuggestionActions): void {
  const last = lastMessage(thread);
  const answers = shown && last.author === "agent" ? (last.suggestions ?? []) : [];
  slot.hidden = answers.length === 0;
  // The same answers keep their buttons: one replaced under a press would not be clicked.
  const drawn = JSON.stringify([thread.id, answers]);
  if (slot.dataset["drawn"] === drawn) return;
  slot.dataset["drawn"] = drawn;
  slot.replaceChildren(
    ...answers.map((answer) => {
      const button = el("button", { type: "button", class: "ui-button ui-quiet zc-suggestion", title: "Send this answer (Shift: edit it first)" }, answer);
      button.addEventListener("click", (event) => {
        if (event.shiftKey) actions.fill(answer);
        else actions.send(answer);
      });
      return button;
    }),
  );
}
