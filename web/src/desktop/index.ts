// What the pages do inside the desktop app (its user agent and command bridge): follow
// the window's full-screen state, show the update notice, and mark the top bar as the
// place that moves the window. Outside the app nothing here runs.
import "./desktop.css";
import { appBridge } from "../app_bridge";
import { UpdatePill } from "./update_pill";

declare global {
  interface Window {
    zenipFullScreen?: (on: boolean) => void;
  }
}

export function startInApp(topBar: HTMLElement, before: Element | null): void {
  const bridge = appBridge();
  if (bridge === undefined) return;
  document.documentElement.classList.add("in-app");
  window.zenipFullScreen = (on: boolean): void => {
    document.documentElement.classList.toggle("full-screen", on);
  };
  bridge.invoke("window_full_screen").then(
    (on) => window.zenipFullScreen?.(on === true),
    () => undefined,
  );
  topBar.setAttribute("data-drag-region", "");
  const pill = new UpdatePill(bridge);
  topBar.insertBefore(pill.root, before);
  pill.start();
}
