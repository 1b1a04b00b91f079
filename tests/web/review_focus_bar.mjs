// A review page with the focus views on, in a browser, at 1400x900, 1280x720, 1920x1080,
// 900 and 390 px: from the first frame on, the top bar keeps its height while the
// review, its conversation's pill and the focus views' switch come in, and the page
// stands where its first frame put it; nor when the human picks "Code alone" from the switch and then all
// three again. No control of the bar is shown cut.
// Usage: node review_focus_bar.mjs <web folder> <server url> <book id> <review page> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, screenshotBothThemes } from "./browser.mjs";
import { clickUncovered, reviewSettled } from "./review_page.mjs";

const [webFolder, url, book, review, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// From before the page's first frame: the layout shift the browser counts, and the top
// bar's height in every frame it is drawn in.
const watch = () => {
  window.zenipShift = 0;
  window.zenipBarHeights = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zenipShift += entry.value;
  }).observe({ type: "layout-shift", buffered: true });
  const frame = () => {
    const bar = document.querySelector(".top-bar");
    if (bar !== null) {
      const height = Math.round(bar.getBoundingClientRect().height);
      if (window.zenipBarHeights.at(-1) !== height) window.zenipBarHeights.push(height);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

// Two frames on: the layout shift so far (to a hundredth), the heights the bar had, in
// order, and the bar's controls that it shows cut, squeezed
// below the width their words need.
const measured = (page) =>
  page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const controls = [...document.querySelectorAll(".top-bar > :not(#tabs):not(.top-dock):not(.focus-switch), .top-bar .focus-choice, .top-bar .float-dock > *")];
            const cut = controls
              .filter((node) => node.getClientRects().length > 0 && node.scrollWidth > node.clientWidth + 1)
              .map((node) => node.getAttribute("aria-label") ?? node.textContent.trim());
            done({ shift: Math.round(window.zenipShift * 100) / 100, heights: window.zenipBarHeights, cut });
          }),
        ),
      ),
  );

try {
  // From 1280 px the bar's row holds the switch beside the conversation's pill; at 900
  // and 390 px the pill and the switch take rows of their own below the tabs, which
  // still hold every control whole.
  for (const [width, height, oneRow] of [[1400, 900, true], [1280, 720, true], [1920, 1080, true], [900, 900, false], [390, 844, false]]) {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    await page.addInitScript(watch);
    await page.goto(`${url}/d/${book}/p/${review}`);
    await ready(page, review);
    await reviewSettled(page);
    await seen.step(`drawn_${width}`, async () => {
      // Everything the bar will hold stands in it: the switch and the conversation's pill.
      await page.waitForSelector(".top-bar .focus-switch:not([hidden])", { timeout: 30000 });
      await page.waitForSelector(".float-dock .zc-toggle", { timeout: 30000 });
      await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
      await screenshotBothThemes(page, join(shots, `review-focus-bar-${width}`));
      const { shift, heights, cut } = await measured(page);
      return oneRow ? { shift, heights, cut } : { cut };
    });
    await seen.step(`code_alone_${width}`, async () => {
      await clickUncovered(page, '.focus-choice[data-view="code"]');
      await page.waitForSelector('html[data-focus="code"]', { state: "attached", timeout: 30000 });
      const { heights, cut } = await measured(page);
      return oneRow ? { heights, cut } : { cut };
    });
    // And back to all three, which the next window opens the review in: the view the
    // human left it in.
    await seen.step(`all_again_${width}`, async () => {
      await clickUncovered(page, '.focus-choice[data-view="all"]');
      await page.waitForSelector("html:not([data-focus])", { state: "attached", timeout: 30000 });
      const { heights, cut } = await measured(page);
      return oneRow ? { heights, cut } : { cut };
    });
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
