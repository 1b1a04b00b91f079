// A book's plan pages in a browser against a running zenip server, at 1400, 900 and
// 390 px: with `appearance.page_progress` on, the page list shows "1/2" beside a page
// with tasks from the moment it is drawn, also when the settings answer after the
// book's outline (held back here until the outline is in); and "Waiting for you" names
// the page of an open questions block by its title.
// Usage: node plan_pages.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

// Holds back the answer of the setting `appearance.page_progress` (the pages read every
// setting in one `config.list`, so that list is held) until the page has
// handled the answers of the outline (document.get) and of the page (page.get), and
// notes whether the page list's row of the plan first came with its progress.
const holdTheSetting = () => {
  const native = window.fetch.bind(window);
  const handled = new Set();
  let release;
  const held = new Promise((done) => (release = done));
  window.zenipReleaseSetting = () => release();
  window.zenipHandled = handled;
  window.fetch = async (input, init) => {
    const response = await native(input, init);
    if (!String(input).endsWith("/api/rpc") || typeof init?.body !== "string") return response;
    const { method } = JSON.parse(init.body);
    if (method === "config.list") await held;
    if (method === "document.get" || method === "page.get") {
      const read = response.json.bind(response);
      // Once the page's own handling of the answer has run (its promise jobs), a task.
      response.json = async () => {
        const answer = await read();
        setTimeout(() => handled.add(method));
        return answer;
      };
    }
    return response;
  };
  new MutationObserver(() => {
    if (window.zenipFirstRow !== undefined) return;
    const row = document.querySelector('.nav-slot .nav-page[data-page="plan"]');
    if (row !== null) window.zenipFirstRow = row.querySelector(".nav-progress")?.textContent ?? null;
  }).observe(document, { childList: true, subtree: true });
};

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await context.addInitScript(holdTheSetting);
    const page = await context.newPage();
    await seen.step(`progress_${width}`, async () => {
      await page.goto(`${url}/d/${book}/p/index`);
      await page.waitForFunction(() => window.zenipHandled?.has("document.get") && window.zenipHandled.has("page.get"), null, { timeout: 30000 });
      // What the outline's answer draws is drawn by now: a frame after it was handled.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const drawnBeforeTheSetting = await page.evaluate(() => window.zenipFirstRow !== undefined);
      await page.evaluate(() => window.zenipReleaseSetting());
      await ready(page, "index");
      await page.waitForSelector('.nav-slot .nav-page[data-page="plan"]', { state: "attached", timeout: 30000 });
      if (await page.isVisible(".nav-button")) await page.click(".nav-button");
      const row = page.locator('.nav-slot .nav-page[data-page="plan"]');
      await row.waitFor({ timeout: 30000 });
      await screenshotBothThemes(page, join(shots, `plan-progress-${width}`));
      return {
        drawn_before_the_setting: drawnBeforeTheSetting,
        first_drawn_with: await page.evaluate(() => window.zenipFirstRow),
        shown: await row.locator(".nav-progress").textContent(),
        visible: await row.locator(".nav-progress").isVisible(),
      };
    });
    await seen.step(`waiting_${width}`, async () => {
      await page.goto(`${url}/d/${book}/p/index`);
      await page.evaluate(() => window.zenipReleaseSetting());
      await ready(page, "index");
      const entry = page.locator("#waiting-for-you .zq-waiting-block");
      await entry.waitFor({ state: "attached", timeout: 30000 });
      // The title comes with the outline; the entry may be drawn once before it.
      await page.waitForFunction(() => document.querySelector("#waiting-for-you .zq-waiting-block")?.textContent.includes("Audit Home"), null, { timeout: 30000 }).catch(() => undefined);
      const badge = page.locator("#waiting-for-you .float-badge");
      if ((await page.getAttribute("#waiting-for-you", "data-folded")) !== null) await badge.click();
      await entry.waitFor({ timeout: 30000 });
      await screenshotBothThemes(page, join(shots, `plan-waiting-${width}`));
      return (await entry.textContent()).replace(/, from \S+/, "");
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
