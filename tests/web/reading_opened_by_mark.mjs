// A conversation opened by pressing its number on a block is the reading place as soon
// as it opens, at every window size (at 390 px it opens as a sheet over the page): the
// server holds it without another click or scroll, a reload opens it again, and its ×
// closes it in the place too. Screenshots go to the folder given.
// Usage: node reading_opened_by_mark.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt, ready, rpc, stepInEachWindow, until } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const badge = '#page [data-block] .zc-badge[data-thread="c1"]';

// Waits until the server holds a reading of the book that `holds` accepts; answers it.
async function stored(page, holds, what) {
  let reading;
  return until(
    async () => {
      reading = (await rpc(page, "document.get", { target: book })).reading;
      return reading !== undefined && holds(reading) && reading;
    },
    () => `${what} (the server holds ${JSON.stringify(reading)})`,
    { every: 50 },
  );
}

await stepInEachWindow(browser, seen, "opened_by_its_number", async (width, height) => {
  // The place left by an earlier window: the page at its top, nothing beside it.
  const reset = new Date().toISOString();
  await rpc(url, "document.reading", { target: book, reading: { page: "index", scroll: 0, at: reset } });
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
  try {
    await page.waitForSelector(badge, { state: "visible", timeout: 30000 });
    // The page opened is reported as read once it settles; the press comes after.
    await stored(page, (reading) => reading.at !== reset, "the opened page reported");
    const free = await page.$eval(badge, (node) => {
      const box = node.getBoundingClientRect();
      const there = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return there !== null && (there === node || node.contains(there));
    });
    await page.click(badge);
    await page.waitForSelector('.zc-thread.zc-open[data-thread="c1"]', { state: "visible", timeout: 30000 });
    const opened = await stored(page, (reading) => reading.conversation === "c1", "the opened conversation reported");
    await page.screenshot({ path: join(shots, `reading-opened-by-mark-${width}x${height}.png`) });
    await page.reload();
    await ready(page, "index");
    await page.waitForSelector('#conversations:not([hidden]) .zc-thread.zc-open[data-thread="c1"]', { state: "visible", timeout: 30000 });
    const close = page.locator("#conversations .zc-close");
    await close.click();
    await page.waitForSelector('.zc-thread.zc-open[data-thread="c1"]', { state: "hidden", timeout: 30000 });
    const closed = await stored(page, (reading) => reading.conversation == null, "the closed conversation reported");
    return { badge_free: free, opened: opened.conversation, page: opened.page, reopened: true, closed: closed.conversation ?? null };
  } finally {
    await context.close();
  }
});
