// What stands beside the page comes back with the reading place, at 1400, 900 and 390
// px: the conversation open in the view the reader chose, the peek opened from it on
// the file picked in its folders, the conversation's messages scrolled where they were
// (or at the newest); and a session opened in a fresh tab shows the
// document read last. Screenshots go to the folder given.
// Usage: node reading_beside.mjs <web folder> <server url> <book id> <notes id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, pathOf, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, notes, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// Waits until the server holds a reading of `document` that `holds` accepts; answers it.
async function stored(page, document, holds) {
  let reading;
  return until(
    async () => {
      reading = (await rpc(page, "document.get", { target: document })).reading;
      return reading !== undefined && holds(reading) && reading;
    },
    () => `a reading the check accepts (the server holds ${JSON.stringify(reading)})`,
    { every: 50 },
  );
}

const views = { 1400: "floating", 900: "fullscreen", 390: "floating" };
const labels = { sidebar: "Beside the page", floating: "Floating", fullscreen: "Full screen" };

try {
  for (const width of [1400, 900, 390]) {
    const view = views[width];
    await seen.step(`beside_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/c/c1`);
      await page.waitForSelector('.zc-thread.zc-open[data-thread="c1"] .zc-file-ref', { timeout: 30000 });
      await page.click(`#conversations .zc-view-choice[data-view="${view}"]`);
      await page.click('.zc-thread[data-thread="c1"] .zc-file-ref');
      await page.waitForSelector(".peek-panel:not([hidden]) .peek-text", { timeout: 30000 });
      // Another file of the folder, picked in the peek.
      await page.locator(".peek-folder-block summary", { hasText: "src" }).click();
      await page.locator(".peek-listing li", { hasText: "other.txt" }).click();
      await page.waitForSelector('.peek-panel[data-path$="other.txt"] .peek-text', { timeout: 30000 });
      const left = await stored(page, book, (reading) => reading.thread_view === view && reading.peek?.shown?.path?.endsWith("other.txt"));
      await page.reload();
      await page.waitForSelector('.zc-thread.zc-open[data-thread="c1"]', { timeout: 30000 });
      await page.waitForSelector('.peek-panel:not([hidden])[data-path$="other.txt"] .peek-text', { timeout: 30000 });
      const shown = await page.evaluate(() => ({
        view: document.getElementById("conversations").dataset.view,
        pressed: document.querySelector('#conversations .zc-view-choice[aria-pressed="true"]')?.textContent,
        peek: document.querySelector(".peek-panel .peek-text").textContent,
      }));
      const peekBox = await page.$eval(".peek-panel", (node) => node.getBoundingClientRect().toJSON());
      await page.screenshot({ path: join(shots, `reading-beside-${width}.png`) });
      await context.close();
      return {
        reported: { view: left.thread_view, conversation: left.conversation, comment: left.peek.comment, at_place: left.peek.atPlace },
        restored: { ...shown, pressed: shown.pressed === labels[view] },
        peek_inside: peekBox.left >= 0 && peekBox.right <= width + 0.5 && peekBox.width > 0,
      };
    });
    await seen.step(`messages_scroll_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      const page = await context.newPage();
      await page.goto(`${url}/d/${notes}/c/c2`);
      await page.waitForSelector('.zc-thread.zc-open[data-thread="c2"] .zc-message:nth-of-type(12) .zc-text[data-rendered]', { timeout: 30000 });
      // The message at the panel's top edge, by its place in the conversation.
      const topMessage = () =>
        page.evaluate(() => {
          const panel = document.getElementById("conversations");
          const edge = panel.getBoundingClientRect().top;
          const messages = [...panel.querySelectorAll('.zc-thread[data-thread="c2"] .zc-message')];
          return messages.findIndex((node) => node.getBoundingClientRect().bottom > edge + 1);
        });
      // The reader scrolls the panel up (a wider window left it at the end), then down
      // until the sixth message stands at its top.
      await page.hover("#conversations");
      while ((await page.$eval("#conversations", (panel) => panel.scrollTop)) > 0) await page.mouse.wheel(0, -2000);
      while ((await topMessage()) < 5) await page.mouse.wheel(0, 150);
      // The wheel's scroll glides on a moment: the place is taken once the panel stands
      // still and the server holds the report of it, not of one passed on the way.
      const placeNow = () =>
        page.evaluate(() => {
          const panel = document.getElementById("conversations");
          const edge = panel.getBoundingClientRect().top;
          const messages = [...panel.querySelectorAll('.zc-thread[data-thread="c2"] .zc-message')];
          const index = messages.findIndex((node) => node.getBoundingClientRect().bottom > edge);
          const box = messages[index].getBoundingClientRect();
          return { index, id: messages[index].dataset.message, share: (edge - box.top) / Math.max(1, box.height), above: edge - box.top };
        });
      let here;
      let kept;
      await until(
        async () => {
          here = await placeNow();
          kept = (await rpc(page, "document.get", { target: notes })).reading;
          const scroll = kept?.conversation_scroll;
          return scroll?.message === here.id && Math.abs(scroll.share - here.share) < 0.01;
        },
        () => `the conversation's place stored (the server holds ${JSON.stringify(kept?.conversation_scroll)} for ${JSON.stringify(here)})`,
        { every: 50 },
      );
      const left = here.index;
      const leftAbove = here.above;
      // How far a message stands above the panel's top edge, in pixels.
      const above = (index) =>
        page.evaluate((index) => {
          const panel = document.getElementById("conversations");
          const message = panel.querySelectorAll('.zc-thread[data-thread="c2"] .zc-message')[index];
          return panel.getBoundingClientRect().top - message.getBoundingClientRect().top;
        }, index);
      await page.reload();
      await page.waitForSelector('.zc-thread.zc-open[data-thread="c2"]', { timeout: 30000 });
      // Back at the same message, as far above the edge as it was (a pixel either way).
      await page.waitForFunction(
        ([index, wanted]) => {
          const panel = document.getElementById("conversations");
          const message = panel.querySelectorAll('.zc-thread[data-thread="c2"] .zc-message')[index];
          return message !== undefined && Math.abs(panel.getBoundingClientRect().top - message.getBoundingClientRect().top - wanted) <= 1.5;
        },
        [left, leftAbove],
        { timeout: 30000 },
      ).catch(async (error) => {
        throw new Error(`the message is ${await above(left)} px above the edge, not ${leftAbove}: ${error.message}`);
      });
      const restored = Math.abs((await above(left)) - leftAbove) <= 1.5;
      // At the newest message: the reload shows the end again.
      await page.hover("#conversations");
      await page.mouse.wheel(0, 100000);
      await stored(page, notes, (reading) => reading.conversation_scroll === "end");
      await page.reload();
      await page.waitForSelector('.zc-thread.zc-open[data-thread="c2"]', { timeout: 30000 });
      await page.waitForFunction(() => {
        const panel = document.getElementById("conversations");
        return panel.scrollTop > 0 && panel.scrollTop + panel.clientHeight >= panel.scrollHeight - 2;
      }, null, { timeout: 30000 }).catch(async (error) => {
        const at = await page.$eval("#conversations", (panel) => [panel.scrollTop, panel.clientHeight, panel.scrollHeight]);
        throw new Error(`the panel stands at ${at}, not at its end: ${error.message}`);
      });
      await context.close();
      return { left_at: left >= 5, message_named: typeof kept.conversation_scroll.message === "string", restored_at_the_same: restored, end: true };
    });
    await seen.step(`session_opens_last_read_${width}`, async () => {
      const opened = [];
      for (const document of [notes, book]) {
        const context = await browser.newContext({ viewport: { width, height: 800 } });
        const page = await context.newPage();
        const before = (await page.goto(`${url}/d/${document}/p/index`), await rpc(page, "document.get", { target: document })).reading?.at;
        await ready(page, "index");
        // The document opened is reported as read, without a move.
        const { session_id: session } = await rpc(page, "document.get", { target: document });
        await stored(page, document, (reading) => reading.at !== before);
        await context.close();
        const fresh = await browser.newContext({ viewport: { width, height: 800 } });
        const tab = await fresh.newPage();
        await tab.goto(`${url}/s/${session}`);
        await tab.waitForSelector('.tab[aria-selected="true"]', { timeout: 30000 });
        await tab.waitForSelector('#page[data-state="ready"]', { timeout: 30000 });
        opened.push({
          tab: await tab.getAttribute('.tab[aria-selected="true"]', "data-document"),
          shows: await tab.evaluate(() => document.querySelector("#page h1")?.textContent),
          path: pathOf(tab).startsWith("/s/"),
        });
        await fresh.close();
      }
      return opened.map((entry) => ({ ...entry, tab: entry.tab === book ? "book" : entry.tab === notes ? "notes" : entry.tab }));
    });
  }
} finally {
  await browser.close();
}
seen.print();
