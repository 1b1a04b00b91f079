// `window.zenipMenu`: the desktop app hands menu ids to the page through it. The ids
// with an action here run it and answer its result; any other id answers undefined.
// The app's next/previous tab items are ignored right after the page handled the same
// keys itself, so one key press never moves two tabs.

export interface MenuActions {
  closeTab(): boolean;
  nextTab(): void;
  previousTab(): void;
  find(): void;
  settings(): void;
  closeSettings(): boolean;
  openFolder(): void;
}

export const tabKeyQuietMs = 300;

declare global {
  interface Window {
    zenipMenu?: (id: string) => unknown;
  }
}

export function installMenu(actions: MenuActions, now: () => number = () => performance.now()) {
  let tabKeyAt = Number.NEGATIVE_INFINITY;
  const quiet = (): boolean => now() - tabKeyAt < tabKeyQuietMs;
  window.zenipMenu = (id: string): unknown => {
    switch (id) {
      case "close-tab":
        return actions.closeTab();
      case "next-tab":
        if (!quiet()) actions.nextTab();
        return undefined;
      case "previous-tab":
        if (!quiet()) actions.previousTab();
        return undefined;
      case "find":
        actions.find();
        return true;
      case "settings":
        actions.settings();
        return true;
      case "close-settings":
        return actions.closeSettings();
      case "open-folder":
        actions.openFolder();
        return true;
      default:
        return undefined;
    }
  };
  return {
    handledTabKey(): void {
      tabKeyAt = now();
    },
  };
}

// Pages without tabs still answer the app's menu ids: none of them has an action there.
export function installEmptyMenu(): void {
  window.zenipMenu = (): unknown => undefined;
}
