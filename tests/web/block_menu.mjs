// The "/" menu of the page editor at 1400, 900 and 390 px: the human types "/" on an
// empty line, sees the blocks with the plugin's own drawing of its example, narrows the
// list, inserts the plugin's block with Enter and saves. Prints what each width saw.
// Usage: node block_menu.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, screenshotBothThemes, rpc } from "./browser.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
mkdirSync(shots, { recursive: true });

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    // A page of its own for each width: the saves of one width are not the next one's base.
    await page.goto(`${url}/d/${book}/p/at-${width}`);
    await ready(page, `at-${width}`);
    if (width === 1400) await rpc(page, "plugins.trust", { folder: bookFolder });
    await page.click(".page-edit");
    const text = page.locator(".page-editor-text");
    await text.waitFor();
    await text.press("Control+End");

    await seen.step(`offered_${width}`, async () => {
      await text.press("Enter");
      await text.type("/");
      await page.waitForSelector('.block-menu-entry[data-fence="cards"]');
      return page.$$eval(".block-menu-entry", (nodes) => {
        const plugin = nodes.find((node) => node.dataset.fence === "cards");
        return {
          first: nodes[0].querySelector(".block-menu-title").textContent,
          plugin: {
            title: plugin.querySelector(".block-menu-title").textContent,
            summary: plugin.querySelector(".block-menu-summary").textContent,
          },
          count: nodes.length,
        };
      });
    });

    await seen.step(`previewed_${width}`, async () => {
      await page.hover('.block-menu-entry[data-fence="cards"]');
      await page.waitForSelector('.block-menu-picture[data-state="drawn"] .cards-mounted .cards-card');
      await screenshotBothThemes(page, join(shots, `block_menu-${width}`));
      return page.$eval(".block-menu-side", (side) => ({
        usage: side.querySelector(".block-menu-usage").textContent,
        cards: Array.from(side.querySelectorAll("[data-zenip-part]")).map((card) => card.dataset.zenipPart),
      }));
    });

    await seen.step(`narrowed_${width}`, async () => {
      await text.type("car");
      await page.waitForFunction(() => document.querySelectorAll(".block-menu-entry").length === 1);
      return page.$$eval(".block-menu-title", (nodes) => nodes.map((node) => node.textContent));
    });

    await seen.step(`inserted_${width}`, async () => {
      await text.press("Enter");
      await page.waitForSelector(".block-menu", { state: "detached" });
      return text.evaluate((area) => ({
        menu: document.querySelector(".block-menu") !== null,
        text: area.value,
        caret_line: area.value.split("\n")[area.value.slice(0, area.selectionStart).split("\n").length - 1],
      }));
    });

    await seen.step(`in_code_${width}`, async () => {
      // A "/" on an empty line inside the fence begins a path: no menu.
      await text.press("End");
      await text.press("Enter");
      await text.type("/");
      // The menu opens from an answer already at hand: a frame and a task after the key, it would stand.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done))));
      const menu = (await page.$(".block-menu")) !== null;
      await text.press("Backspace");
      await text.press("Backspace");
      return menu;
    });

    await seen.step(`saved_${width}`, async () => {
      await text.press("Control+s");
      await page.waitForSelector('.page-editor-status[data-state="saved"]');
      await page.click(".page-editor-close");
      await page.waitForSelector('#page article [data-plugin="cards"] .cards-mounted .cards-card');
      return {
        drawn: await page.$$eval('#page article [data-plugin="cards"] [data-zenip-part]', (nodes) => nodes.map((node) => node.dataset.zenipPart)),
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
