// The focus views (flag `focus_views`): while a conversation shows code beside it (a
// review's diff, or a file in the peek beside the conversation), the title bar's switch
// shows the document, the conversation and the code; the conversation and the code; or
// the code alone. Each tab keeps its own view.
import { el } from "../dom";
import { peekToggled } from "../peek/panel";
import "./shortcuts.css";

export type FocusView = "all" | "conversation" | "code";

// `short`: what a narrow window's title bar has room for; the label stays the name.
const views: { view: FocusView; label: string; short: string }[] = [
  { view: "all", label: "Document, conversation and code", short: "All" },
  { view: "conversation", label: "Conversation and code", short: "Conversation" },
  { view: "code", label: "Code alone", short: "Code" },
];

const byTab = new Map<string, FocusView>();
let tab = "";
let enabled = false;
let switchNode: HTMLElement | undefined;

// Code stands beside a conversation while a review is shown or the peek shows a file;
// and while the review page the server drew (the root says it is one) waits for the
// pages to draw it with its review.
function codeShown(): boolean {
  if (document.querySelector("#page .review, .peek-panel:not([hidden])") !== null) return true;
  return document.documentElement.dataset["review"] !== undefined && document.querySelector("article.page[data-served]") !== null;
}

function apply(): void {
  const view = byTab.get(tab) ?? "all";
  const on = enabled && codeShown();
  if (on && view !== "all") document.documentElement.dataset["focus"] = view;
  else delete document.documentElement.dataset["focus"];
  if (switchNode === undefined) return;
  switchNode.hidden = !on;
  for (const button of switchNode.querySelectorAll<HTMLButtonElement>("button")) {
    button.setAttribute("aria-pressed", String(button.dataset["view"] === view));
  }
}

// Said on the window when a key changed the view, so the reading place follows it.
export const besideChanged = "zenip-focus-changed";

export function setFocusView(view: FocusView): boolean {
  if (!enabled || !codeShown()) return false;
  byTab.set(tab, view);
  apply();
  window.dispatchEvent(new Event(besideChanged));
  return true;
}

// The view of a tab while its switch shows, for the reading place; none otherwise.
export function shownFocusView(tabKey: string): FocusView | undefined {
  if (!enabled || tabKey !== tab || !codeShown()) return undefined;
  return byTab.get(tabKey) ?? "all";
}

// A tab's view as a reading place left it; one these pages do not know is "all". It
// applies whenever the tab shows code beside a conversation again.
export function restoreFocusView(tabKey: string, view: string): void {
  byTab.set(tabKey, views.find((known) => known.view === view)?.view ?? "all");
  if (tabKey === tab) apply();
}

function choose(button: HTMLButtonElement): void {
  const view = views.find((known) => known.view === button.dataset["view"])?.view;
  if (view !== undefined) button.addEventListener("click", () => setFocusView(view));
}

// The switch, for the title bar; hidden while the flag is off or no code is shown. The
// one the server drew into the bar of a review page is taken over as it stands.
export function focusSwitch(): HTMLElement {
  const served = switchNode === undefined ? document.querySelector<HTMLElement>(".top-bar > .focus-switch") : null;
  if (served !== null) {
    switchNode = served;
    for (const button of served.querySelectorAll<HTMLButtonElement>(".focus-choice")) choose(button);
  }
  switchNode ??= el(
    "div",
    { class: "focus-switch", role: "group", "aria-label": "Focus", hidden: "" },
    ...views.map(({ view, label, short }) => {
      const button = el(
        "button",
        { type: "button", class: "ui-button ui-quiet focus-choice", "data-view": view, title: label, "aria-label": label },
        el("span", { class: "focus-long" }, label),
        el("span", { class: "focus-short" }, short),
      );
      choose(button);
      return button;
    }),
  );
  return switchNode;
}

// The peek opening or closing shows or takes away the code beside the conversation.
window.addEventListener(peekToggled, () => apply());

// The tab shown now and whether the flag is on; called whenever either may change.
export function focusViewsShown(tabKey: string, flagOn: boolean): void {
  tab = tabKey;
  enabled = flagOn;
  apply();
}
