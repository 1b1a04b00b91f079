// The conversations panel's views in a browser against a running zenip server, at
// 1400, 900 and 390 px: floating, it stands over the page and, with the flag
// `see_through_floating` on, lets the page show through at `floating_opacity` while
// the mouse is elsewhere (solid under the mouse); full screen, it covers the window
// under the top bar, also while questions wait for the human in the dock.
// Usage: node panel_views.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });
cli("config", "set", "flags.see_through_floating", "true");
cli("config", "set", "conversations.floating_opacity", "50");
const browser = await launch(webFolder);
const opacity = (page) => page.$eval(".zc-panel", (node) => getComputedStyle(node).opacity);

try {
  const setup = await (await browser.newContext()).newPage();
  await setup.goto(`${url}/d/${book}/p/index`);
  await ready(setup, "index");
  await rpc(setup, "comment.add", { document: book, body: "Float me", author: "user", page: "index" });
  await setup.context().close();
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "index");
    await page.waitForSelector(".zc-panel:not([hidden]) .zc-thread.zc-open", { timeout: 30000 });
    await seen.step(`floating_${width}`, async () => {
      await page.click('.zc-view-choice[data-view="floating"]');
      await page.waitForSelector(".zc-panel[data-view='floating'][data-see-through]", { timeout: 30000 });
      const box = await page.$eval(".zc-panel", (node) => node.getBoundingClientRect().toJSON());
      const under = await opacity(page);
      // The mouse leaves the panel and the focus with it.
      await page.mouse.move(2, 790);
      await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
      await page.waitForFunction(() => getComputedStyle(document.querySelector(".zc-panel")).opacity === "0.5", null, { timeout: 30000 });
      return { under_the_mouse: under, elsewhere: await opacity(page), fits: box.left >= 0 && box.right <= width + 0.5 };
    });
    await seen.step(`fullscreen_${width}`, async () => {
      await page.click('.zc-view-choice[data-view="fullscreen"]');
      // Full screen is never see-through: solid once its fade ends.
      await page.waitForFunction(() => getComputedStyle(document.querySelector(".zc-panel")).opacity === "1", null, { timeout: 30000 });
      const box = await page.$eval(".zc-panel", (node) => node.getBoundingClientRect().toJSON());
      // The whole window under the top bar is the conversation's, whatever waits for the
      // human in the dock: nothing else stands at its corners or its middle.
      const covers = await page.evaluate(() => {
        const panel = document.querySelector(".zc-panel");
        const top = document.querySelector(".top-bar").getBoundingClientRect().bottom;
        const { innerWidth: w, innerHeight: h } = window;
        return [[4, top + 4], [w - 20, top + 4], [w / 2, h / 2], [4, h - 4], [w - 20, h - 4]].every(([x, y]) => panel.contains(document.elementFromPoint(x, y)));
      });
      const top = await page.$eval(".top-bar", (node) => node.getBoundingClientRect().bottom);
      await screenshotBothThemes(page, join(shots, `panel-fullscreen-${width}`));
      return {
        left: box.left,
        width: box.width === width,
        opacity: await opacity(page),
        under_the_top_bar: Math.abs(box.top - top) <= 1,
        to_the_bottom: Math.abs(box.bottom - 800) <= 1,
        covers,
        waiting_shown: await page.isVisible("#waiting-for-you .float-badge"),
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
