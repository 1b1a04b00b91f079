// Reading and commenting on a phone (390 px, a touch screen) in light and dark: the
// page's first paragraph starts in the top third of the screen, the session's and the
// page's steps wait behind one "Menu" that brings them all back; a tap on a block gives
// a Comment target a finger can take, which starts a conversation there; selected
// words offer Comment. At 900 and 1400 px nothing is folded.
// Usage: node phone_reading.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const firstParagraph = "#page .page-content > [data-block] > p";
const visible = (page, selector) => page.locator(selector).first().isVisible();

try {
  for (const scheme of ["light", "dark"]) {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, colorScheme: scheme });
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    await page.goto(`${url}/d/${book}/p/diagrams`);
    await ready(page, "diagrams");

    await seen.step(`text_near_the_top_${scheme}`, async () => {
      await page.screenshot({ path: join(shots, `phone_reading_folded_${scheme}.png`) });
      const top = await page.locator(firstParagraph).first().evaluate((node) => node.getBoundingClientRect().top);
      return { above_300: top < 300, steps_folded: !(await visible(page, '#session-head [data-step="brief"]')) && !(await visible(page, '.page-menu [data-step="Move…"]')) };
    });

    await seen.step(`menu_brings_the_steps_${scheme}`, async () => {
      await page.tap(".narrow-menu-button");
      await page.waitForSelector('.page-menu [data-step="Move…"]', { state: "visible" });
      await page.screenshot({ path: join(shots, `phone_reading_menu_${scheme}.png`) });
      const shown = {};
      for (const [name, selector] of [["brief", '#session-head [data-step="brief"]'], ["close", '#session-head [data-step="close"]'], ["edit", ".page-edit"], ["move", '.page-menu [data-step="Move…"]'], ["add_property", ".property-add"]]) {
        shown[name] = await visible(page, selector);
      }
      await page.tap(".narrow-menu-button");
      await page.waitForSelector('.page-menu [data-step="Move…"]', { state: "hidden" });
      return shown;
    });

    await seen.step(`tap_gives_a_comment_target_${scheme}`, async () => {
      const block = page.locator("#page .page-content > [data-block]", { has: page.locator("p", { hasText: "Diagrams starts here." }) });
      await block.locator("p").tap();
      const margin = block.locator(":scope > .zc-margin");
      await margin.waitFor({ state: "visible" });
      const box = await margin.boundingBox();
      await page.screenshot({ path: join(shots, `phone_reading_tap_${scheme}.png`) });
      await margin.tap();
      await page.waitForSelector(".zc-new-thread", { state: "visible" });
      const place = await page.textContent(".zc-new-thread .zc-new-place");
      await page.keyboard.press("Escape");
      return { big_enough: box.width >= 40 && box.height >= 40, inside: box.x >= 0 && box.x + box.width <= 390, place };
    });

    await seen.step(`selected_words_offer_comment_${scheme}`, async () => {
      await page.goto(`${url}/d/${book}/p/anchors`);
      await ready(page, "anchors");
      const paragraph = page.locator("#page p", { hasText: "Filler paragraph 3 " }).first();
      await paragraph.tap();
      // A long press selects a word; a finger's handles then widen it: the selection
      // is made as they leave it.
      await paragraph.evaluate((node) => {
        const text = node.firstChild;
        window.getSelection().setBaseAndExtent(text, 0, text, "Filler paragraph".length);
      });
      const button = page.locator(".selection-bar .zc-comment-selection");
      await button.waitFor({ state: "visible" });
      const box = await button.boundingBox();
      await page.screenshot({ path: join(shots, `phone_reading_selection_${scheme}.png`) });
      return { said: (await button.textContent()).trim(), big_enough: box.height >= 40 };
    });
    await context.close();
  }

  for (const width of [900, 1400]) {
    await seen.step(`nothing_folded_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 844 } });
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/p/diagrams`);
      await ready(page, "diagrams");
      const shown = {
        menu: await visible(page, ".narrow-menu-button"),
        brief: await visible(page, '#session-head [data-step="brief"]'),
        move: await visible(page, '.page-menu [data-step="Move…"]'),
        add_property: await visible(page, ".property-add"),
      };
      await context.close();
      return shown;
    });
  }
} finally {
  await browser.close();
}
seen.print();
