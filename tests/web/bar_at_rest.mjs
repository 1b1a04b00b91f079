// The top bar of a session's pages opened cold, each in a new browser context, at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: from its first frame the bar is as
// tall as it stands at rest, once the dock's badges, the focus views' switch of a review
// page and the connection's word have come (its height is sampled in every frame from
// the first, and a PerformanceObserver counts the layout shifts from the start).
// Usage: node bar_at_rest.mjs <web folder> <server url> <screenshot folder> <name|page key|address>...
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, frames, launch, ready, stepInEachWindow } from "./browser.mjs";
import { reviewSettled } from "./review_page.mjs";

const [webFolder, url, shots, ...pages] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// From before the first frame: the layout shift the browser counts and the bar's height
// in each frame, with its time.
const watch = () => {
  window.zenipShift = 0;
  window.zenipBarHeights = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zenipShift += entry.value;
  }).observe({ type: "layout-shift", buffered: true });
  const frame = (now) => {
    const bar = document.querySelector(".top-bar");
    if (bar !== null) {
      const height = Math.round(bar.getBoundingClientRect().height);
      if (window.zenipBarHeights.at(-1)?.[0] !== height) window.zenipBarHeights.push([height, Math.round(now)]);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

// At rest: the page drawn, the connection live, the room the first frame held let go,
// every box the server named shown as its badge, and on a review page with the focus
// views on, the review drawn and the switch shown.
async function atRest(page, key) {
  await ready(page, key);
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
  await page.waitForSelector("html:not([data-float-held])", { state: "attached", timeout: 30000 });
  await page.waitForFunction(
    () => {
      const named = (document.documentElement.dataset.boxes ?? "").split(" ").filter((name) => name !== "");
      const shown = [...document.querySelectorAll(".float-dock:not([data-served]) > *")].filter((node) => node.getClientRects().length > 0);
      return shown.length === named.length;
    },
    null,
    { timeout: 30000 },
  );
  if (await page.evaluate(() => document.querySelector("#page .review") !== null)) {
    await reviewSettled(page);
    if (await page.evaluate(() => document.documentElement.dataset.focusViews !== undefined)) {
      await page.waitForSelector(".top-bar .focus-switch:not([hidden])", { timeout: 30000 });
    }
  }
  await frames(page);
}

await stepInEachWindow(browser, seen, "bar", async (width, height) => {
  const found = {};
  for (const entry of pages) {
    const [name, key, address] = entry.split("|");
    const context = await browser.newContext({ viewport: { width, height } });
    try {
      const page = await context.newPage();
      await page.addInitScript(watch);
      await page.goto(`${url}${address}`);
      await atRest(page, key);
      await page.screenshot({ path: join(shots, `bar-at-rest-${name}-${width}.png`) });
      const { heights, shift } = await page.evaluate(() => ({ heights: window.zenipBarHeights, shift: window.zenipShift }));
      const kept = heights.length === 1;
      found[name] = { kept, small_shift: shift < 0.02, ...(kept ? {} : { heights }) };
    } finally {
      await context.close();
    }
  }
  return found;
});
