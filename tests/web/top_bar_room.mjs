// The top bar of a session with three books and a title, in a browser against a running
// zenip server, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, each window a
// cold load in a new browser context: on the review page with the focus views on (the
// conversations' pill and the focus views' switch in the bar) and on a page of another
// book (the contents' sign beside "Pages"). The bar stays inside the window (the page
// never scrolls sideways), the session's name and the tab shown stand whole, "live"
// keeps its place in the bar's first row, every control shows where it is
// (`document.elementFromPoint` finds it), and once the switch has come the bar keeps its
// height: no layout shift after it (a PerformanceObserver counts them from the start).
// Usage: node top_bar_room.mjs <web folder> <server url> <book id> <review page> <other book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, stepInEachWindow } from "./browser.mjs";
import { reviewSettled } from "./review_page.mjs";

const [webFolder, url, book, review, other, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// From before the first frame: the layout shifts, each with its time, and the bar's
// height in each frame from the one the focus views' switch first shows in.
const watch = () => {
  window.zenipShifts = [];
  window.zenipSwitchAt = undefined;
  window.zenipHeightsAfterSwitch = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zenipShifts.push({ at: entry.startTime, value: entry.value });
  }).observe({ type: "layout-shift", buffered: true });
  const frame = (now) => {
    const bar = document.querySelector(".top-bar");
    if (bar !== null && bar.querySelector(".focus-switch:not([hidden])") !== null) {
      window.zenipSwitchAt ??= now;
      const height = Math.round(bar.getBoundingClientRect().height);
      if (window.zenipHeightsAfterSwitch.at(-1) !== height) window.zenipHeightsAfterSwitch.push(height);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

// The bar as the human sees it, two frames on.
const barSeen = (page) =>
  page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
           try {
            const bar = document.querySelector(".top-bar");
            const strip = document.getElementById("tabs").getBoundingClientRect();
            const shown = (node) => node !== null && node.getClientRects().length > 0;
            const atMiddle = (node) => {
              const box = node.getBoundingClientRect();
              const x = box.left + box.width / 2;
              const y = box.top + box.height / 2;
              const hit = x >= 0 && x <= innerWidth && y >= 0 && y <= innerHeight ? document.elementFromPoint(x, y) : null;
              return hit !== null && node.contains(hit);
            };
            // `words`: its words whole too, not cut short (a phone's strip cuts the tab's
            // title short by design, the tab itself standing whole in it).
            const whole = (node, words = true) => {
              if (!shown(node)) return "hidden";
              const box = node.getBoundingClientRect();
              const oneLine = box.height < 1.6 * parseFloat(getComputedStyle(node).lineHeight || "20");
              const inside = box.left >= strip.left - 0.5 && box.right <= strip.right + 0.5;
              if (!oneLine) return "wrapped";
              if (!inside || (words && node.scrollWidth > node.clientWidth + 1)) return "cut";
              return atMiddle(node) ? "whole" : "covered";
            };
            const brand = bar.querySelector(".brand").getBoundingClientRect();
            const controls = [
              ...bar.querySelectorAll(".brand, .nav-button, .contents-button, #tabs-more, #top-search, .focus-choice, .theme-switch, #connection, .float-dock > *"),
            ].filter(shown);
            const name = (node) => node.getAttribute("aria-label") ?? (node.textContent.trim() || node.className);
            done({
              overflow: Math.round(document.documentElement.scrollWidth - innerWidth),
              name: whole(bar.querySelector(".tab-session")),
              tab: whole(bar.querySelector('.tab[aria-selected="true"]'), false),
              live_first_row: document.getElementById("connection").getBoundingClientRect().top < brand.bottom,
              covered: controls.filter((node) => !atMiddle(node)).map(name),
              cut: controls.filter((node) => node.scrollWidth > node.clientWidth + 1).map(name),
              height: Math.round(bar.getBoundingClientRect().height),
            });
           } catch (error) {
            done({ error: String(error) });
           }
          }),
        ),
      ),
  );

await stepInEachWindow(browser, seen, "bar", async (width, height) => {
  const found = {};
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.addInitScript(watch);
    await page.goto(`${url}/d/${book}/p/${review}`);
    await ready(page, review);
    await reviewSettled(page);
    await page.waitForSelector(".top-bar .focus-switch:not([hidden])", { timeout: 30000 });
    await page.waitForSelector(".float-dock .zc-toggle", { timeout: 30000 });
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
    await page.waitForSelector('.top-bar .tab[aria-selected="true"]', { timeout: 30000 });
    await page.waitForSelector(".top-bar .contents-button:not([hidden])", { state: "attached", timeout: 30000 });
    const bar = await barSeen(page);
    await page.screenshot({ path: join(shots, `top-bar-room-review-${width}.png`) });
    const after = await page.evaluate(() => ({
      heights: window.zenipHeightsAfterSwitch.length,
      shift: Math.round(window.zenipShifts.filter((entry) => entry.at >= window.zenipSwitchAt).reduce((sum, entry) => sum + entry.value, 0) * 100) / 100,
    }));
    const { height: _, ...rest } = bar;
    // Where the bar takes rows below its first (900 px and less) the room reserved for them
    // before the switch came is the first frame's, not the bar's: only its height is told.
    const wide = width > 1100;
    found.review = { ...rest, heights_after_switch: after.heights, ...(wide ? { shift_after_switch: after.shift } : {}) };
    found.review_height = bar.height;
    await page.goto(`${url}/d/${other}/p/index`);
    await ready(page, "index");
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
    await page.waitForSelector('.top-bar .tab[aria-selected="true"]', { timeout: 30000 });
    await page.waitForSelector(".top-bar .contents-button:not([hidden])", { state: "attached", timeout: 30000 });
    const { height: otherHeight, ...otherRest } = await barSeen(page);
    await page.screenshot({ path: join(shots, `top-bar-room-book-${width}.png`) });
    found.book = otherRest;
    found.book_height = otherHeight;
  } finally {
    await context.close();
  }
  return found;
});
