// The focus views while a conversation shows a file in the peek beside it, at 1400, 900
// and 390 px: Ctrl+Cmd+3 leaves the file alone across the window, Ctrl+Cmd+2 the
// conversation and the file (across what the conversation leaves, where it stands
// beside the page), Ctrl+Cmd+1 everything again; the title bar's switch stays in reach
// in each, and closing the peek takes the switch away.
// Usage: node focus_peek.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// Which parts show, whether the peek reaches across the room left to it, and whether a
// press at the middle of each of the switch's choices lands on it.
const shown = (page) =>
  page.evaluate(() => {
    const visible = (node) => node !== null && node.getClientRects().length > 0 && getComputedStyle(node).visibility !== "hidden";
    const width = document.documentElement.clientWidth;
    const panel = document.querySelector("#conversations");
    const peek = document.querySelector(".peek-panel").getBoundingClientRect();
    const panelBox = visible(panel) ? panel.getBoundingClientRect() : undefined;
    const beside = panelBox !== undefined && panelBox.left > 0 ? panelBox.left : width;
    const choices = [...document.querySelectorAll(".focus-switch .focus-choice")].filter(visible);
    const reached = choices.every((choice) => {
      const box = choice.getBoundingClientRect();
      return choice.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
    });
    return {
      document: visible(document.querySelector("#page .page-content")),
      conversation: visible(panel),
      peek_across: peek.left <= 1 && peek.right >= beside - 1,
      bar_clear: choices.length === 3 && reached,
    };
  });

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await seen.step(`focus_${width}`, async () => {
      await page.goto(`${url}/d/${book}/c/c1`);
      await page.waitForSelector('html[data-shortcuts="ready"]', { state: "attached", timeout: 30000 });
      await page.waitForSelector('.zc-thread.zc-open[data-thread="c1"] .zc-file-ref', { timeout: 30000 });
      await page.click('.zc-thread[data-thread="c1"] .zc-file-ref');
      await page.waitForSelector(".peek-panel:not([hidden]) .peek-text", { timeout: 30000 });
      await page.waitForSelector(".focus-switch:not([hidden])", { timeout: 30000 });
      const views = {};
      for (const [key, name] of [["Digit3", "code"], ["Digit2", "conversation"], ["Digit1", "all"]]) {
        await page.keyboard.press(`Control+Meta+${key}`);
        await page.waitForFunction((name) => (document.documentElement.dataset.focus ?? "all") === name, name, { timeout: 30000 });
        views[name] = await shown(page);
        await screenshotBothThemes(page, join(shots, `peek-focus-${name}-${width}`));
      }
      // The view chosen last stays the tab's; without the peek there is no code to focus.
      await page.keyboard.press("Control+Meta+Digit3");
      await page.waitForFunction(() => document.documentElement.dataset.focus === "code", null, { timeout: 30000 });
      await page.evaluate(() => document.querySelector(".peek-close").click());
      await page.waitForFunction(() => document.documentElement.dataset.focus === undefined, null, { timeout: 30000 });
      views.closed = { switch: await page.isVisible(".focus-switch"), focus: await page.evaluate(() => document.documentElement.dataset.focus ?? null) };
      return views;
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
