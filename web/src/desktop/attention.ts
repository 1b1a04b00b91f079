// The app's attention badge, as the pages feed it: the number of conversations that
// need the human goes to the app (`set_attention`) whenever it changes. A value equal
// to the last one sent is skipped; a failed call forgets the last value, so the next
// change goes out. In a tab view only a visible page sends, and it sends its number
// again when it becomes visible (the app keeps one count per window).
import { appBridge } from "../app_bridge";
import { inTabView } from "./tab_views";

let latest: number | undefined;
let sent: number | undefined;

function send(again: boolean): void {
  const bridge = appBridge();
  if (bridge === undefined || latest === undefined) return;
  if (inTabView() && document.visibilityState !== "visible") return;
  if (!again && latest === sent) return;
  const count = latest;
  sent = count;
  bridge.invoke("set_attention", { count }).catch(() => {
    if (sent === count) sent = undefined;
  });
}

export function reportAttention(count: number): void {
  latest = count;
  send(false);
}

document.addEventListener("visibilitychange", () => {
  if (inTabView() && document.visibilityState === "visible") send(true);
});
