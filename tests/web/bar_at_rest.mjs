// The top bar of a session's pages opened cold, each in a new browser context, at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: from its first frame the bar is as
// tall as it stands at rest, once the dock's badges, the focus views' switch of a review
// page and the connection's word have come (its height is sampled in every frame from
// the first, and a PerformanceObserver counts the layout shifts from the start).
// With the part "tabs": each tab the strip shows is readable, whole or cut short with an
// ellipsis after at least three of its letters, and pressed at its middle (what
// `document.elementFromPoint` finds there is the tab); the tab of the page shown is one of
// them, and where the strip shows only some, the "⋯" button is pressed at its middle and
// its list holds every tab.
// Usage: node bar_at_rest.mjs <web folder> <server url> <screenshot folder> <part> <name|page key|address>...
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, frames, launch, ready, stepInEachWindow } from "./browser.mjs";
import { reviewSettled } from "./review_page.mjs";

const [webFolder, url, shots, part, ...pages] = process.argv.slice(2);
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

// The tabs as the human sees them: those shown that cannot be read, or are not pressed at
// their middle; whether the tab of the page shown is shown; and, where some are not shown,
// whether the "⋯" button is pressed at its middle.
const tabsSeen = (page) =>
  page.evaluate(() => {
    const strip = document.getElementById("tabs").getBoundingClientRect();
    const tabs = [...document.querySelectorAll("#tabs .tab")];
    const atMiddle = (node) => {
      const box = node.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return hit !== null && node.contains(hit);
    };
    // Shown: some of it inside the strip's box.
    const shown = tabs.filter((tab) => {
      const box = tab.getBoundingClientRect();
      return box.width > 0 && Math.min(box.right, strip.right) - Math.max(box.left, strip.left) >= 1;
    });
    // Readable: inside the strip whole, its words whole, or ending in an ellipsis with
    // room for three of its letters and the ellipsis.
    const readable = (tab) => {
      const box = tab.getBoundingClientRect();
      if (box.left < strip.left - 0.5 || box.right > strip.right + 0.5) return false;
      if (tab.scrollWidth <= tab.clientWidth + 1) return true;
      const style = getComputedStyle(tab);
      if (style.textOverflow !== "ellipsis") return false;
      const probe = document.createElement("span");
      probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:${style.font};letter-spacing:${style.letterSpacing}`;
      probe.textContent = `${tab.textContent.slice(0, 3)}…`;
      document.body.append(probe);
      const need = probe.getBoundingClientRect().width;
      probe.remove();
      return need <= tab.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) + 0.5;
    };
    const more = document.getElementById("tabs-more");
    const found = {
      unreadable: shown.filter((tab) => !readable(tab)).map((tab) => tab.textContent),
      not_pressed: shown.filter((tab) => !atMiddle(tab)).map((tab) => tab.textContent),
      shown_tab: shown.some((tab) => tab.getAttribute("aria-selected") === "true"),
    };
    // Every tab reached: shown, or through the list, its button pressed at its middle.
    found.every_tab = shown.length === tabs.length || (more !== null && more.getClientRects().length > 0 && atMiddle(more));
    found.list = shown.length < tabs.length && found.every_tab;
    return found;
  });

// The list of every tab, opened from the "⋯" button: the tabs it names.
async function listed(page) {
  await page.click("#tabs-more");
  await page.waitForSelector(".tabs-menu", { timeout: 30000 });
  const names = await page.evaluate(() => [...document.querySelectorAll(".tabs-menu .tabs-menu-item")].map((item) => item.textContent));
  await page.keyboard.press("Escape");
  return names;
}

await stepInEachWindow(browser, seen, part, async (width, height) => {
  const found = {};
  for (const entry of pages) {
    const [name, key, address] = entry.split("|");
    const context = await browser.newContext({ viewport: { width, height } });
    try {
      const page = await context.newPage();
      await page.addInitScript(watch);
      await page.goto(`${url}${address}`);
      await atRest(page, key);
      await page.screenshot({ path: join(shots, `${part}-at-rest-${name}-${width}.png`) });
      if (part === "tabs") {
        const { list, ...tabs } = await tabsSeen(page);
        if (list) {
          const all = await page.evaluate(() => [...document.querySelectorAll("#tabs .tab")].map((tab) => tab.textContent));
          const names = await listed(page);
          tabs.every_tab = all.every((tab) => names.includes(tab));
        }
        found[name] = tabs;
        continue;
      }
      const { heights, shift } = await page.evaluate(() => ({ heights: window.zenipBarHeights, shift: window.zenipShift }));
      const kept = heights.length === 1;
      found[name] = { kept, small_shift: shift < 0.02, ...(kept ? {} : { heights }) };
    } finally {
      await context.close();
    }
  }
  return found;
});
