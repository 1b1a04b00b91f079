// How the conversations panel stands: beside the page ("sidebar"), floating over it
// ("floating") or over the whole window ("fullscreen"). With the flag
// `see_through_floating` on, the floating view lets the page show through at
// `conversations.floating_opacity` percent while the mouse is elsewhere and nothing in
// it has the focus (the pages clamp the setting to 10..100).
import { settingValue } from "../settings/values";
import { el } from "../dom";

export type PanelView = "sidebar" | "floating" | "fullscreen";

const labels: Record<PanelView, string> = { sidebar: "Beside the page", floating: "Floating", fullscreen: "Full screen" };

export function floatingOpacity(value: unknown): number {
  const number = typeof value === "number" && Number.isFinite(value) ? value : 60;
  return Math.min(100, Math.max(10, Math.round(number)));
}

const configValue = settingValue;

// The see-through setting as it stands now; read each time the floating view opens.
async function seeThrough(panel: HTMLElement): Promise<void> {
  const [flag, opacity] = await Promise.all([configValue("flags.see_through_floating"), configValue("conversations.floating_opacity")]);
  if (flag === true) {
    panel.dataset["seeThrough"] = "";
    panel.style.setProperty("--zc-floating-opacity", String(floatingOpacity(opacity) / 100));
  } else {
    delete panel.dataset["seeThrough"];
    panel.style.removeProperty("--zc-floating-opacity");
  }
}

export function setPanelView(panel: HTMLElement, view: PanelView): void {
  panel.dataset["view"] = view;
  document.body.dataset["conversationView"] = view;
  for (const button of panel.querySelectorAll<HTMLButtonElement>(".zc-view-choice")) {
    button.setAttribute("aria-pressed", String(button.dataset["view"] === view));
  }
  if (view === "floating") void seeThrough(panel);
}

const views: PanelView[] = ["sidebar", "floating", "fullscreen"];

// How the conversations stand now, for the reading place.
export function shownPanelView(): PanelView {
  const view = document.getElementById("conversations")?.dataset["view"];
  return views.find((known) => known === view) ?? "sidebar";
}

// Shows the conversations as a reading place left them; a view these pages do not know
// stands beside the page.
export function restorePanelView(view: string | undefined): void {
  const panel = document.getElementById("conversations");
  if (panel !== null) setPanelView(panel, views.find((known) => known === view) ?? "sidebar");
}

// The buttons in the panel's head that choose its view.
export function viewChoices(panel: HTMLElement): HTMLElement {
  return el(
    "div",
    { class: "zc-views", role: "group", "aria-label": "Show the conversations" },
    ...views.map((view) => {
      const choice = el("button", { type: "button", class: "ui-button ui-quiet zc-view-choice", "data-view": view, "aria-pressed": String(view === "sidebar") }, labels[view]);
      choice.addEventListener("click", () => setPanelView(panel, view));
      return choice;
    }),
  );
}
