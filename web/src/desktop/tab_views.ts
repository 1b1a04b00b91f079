// Tab-view mode: inside the app's tab views (the app sets `window.zenipTabViews`) each
// web view holds one tab of the pages: a session ("s:<id>"), a document of no session
// ("d:<id>") or the settings ("settings"). A page claims the first tab it shows and
// never a second one; going to a tab another view owns asks the app to show that view
// instead of drawing it here. Outside a tab view nothing here calls the app.
import { appBridge, type AppBridge } from "../app_bridge";
import type { Place } from "../address";
import type { SessionResult } from "../generated/records";

declare global {
  interface Window {
    zenipTabViews?: boolean;
  }
}

export function inTabView(): boolean {
  return window.zenipTabViews === true && appBridge() !== undefined;
}

// The tab a place belongs to; none for the home page, which is no tab.
export function tabKeyOf(place: Place, sessions: readonly SessionResult[]): string | undefined {
  switch (place.kind) {
    case "home":
    case "welcome":
      return undefined;
    case "settings":
      return "settings";
    case "session":
      return `s:${place.session}`;
    case "document": {
      const owner = sessions.find((session) => session.documents.some((document) => document.id === place.document));
      return owner === undefined ? `d:${place.document}` : `s:${owner.id}`;
    }
  }
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class TabViewPages {
  private own: string | undefined;
  // The tabs of the strip drawn last.
  private listed: Set<string> | undefined;

  constructor(private readonly bridge: AppBridge) {}

  get ownKey(): string | undefined {
    return this.own;
  }

  // Whether this page shows the tab `key` itself. Otherwise the app is asked to bring
  // the view that owns it to the front (made on `address` when there is none).
  showsHere(key: string | undefined, address: string, isDocument: boolean): boolean {
    if (key === undefined) return true;
    if (this.own === undefined) {
      this.own = key;
      this.bridge.invoke("tab_view_own", { tab: key }).catch(() => undefined);
      return true;
    }
    if (key === this.own) {
      if (isDocument) this.bridge.invoke("tab_view_front").catch(() => undefined);
      return true;
    }
    // This front end closes tabs inside a session's strip only, never a view's own tab,
    // so no view asks to be closed on the way.
    this.bridge
      .invoke("tab_view_show", { tab: key, address, close: false })
      .catch((error: unknown) => console.warn("zenip could not show the tab", key, failureText(error)));
    return false;
  }

  // No tab is left to show: the page owns none any more and goes home.
  noTabLeft(): void {
    this.own = undefined;
  }

  // The settings closed: when another page owns them, the app closes that page's view.
  settingsClosed(): void {
    if (this.own !== "settings") this.close("settings");
  }

  // The tab strip is drawn with the tabs `keys`: the views of tabs that were in the
  // previous list and are gone from it (an ended session) are closed, never this page's.
  stripDrawn(keys: readonly string[]): void {
    const now = new Set(keys);
    for (const key of this.listed ?? []) {
      if (!now.has(key) && key !== this.own) this.close(key);
    }
    this.listed = now;
  }

  private close(key: string): void {
    this.bridge.invoke("tab_view_close", { tab: key }).catch(() => undefined);
  }
}

export function startTabViews(): TabViewPages | undefined {
  const bridge = appBridge();
  return window.zenipTabViews === true && bridge !== undefined ? new TabViewPages(bridge) : undefined;
}
