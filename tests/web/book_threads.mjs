// Conversations about the whole book in a browser against a running zenip server, at
// 1400, 900 and 390 px: a thread with an empty context is listed apart under "Whole
// book", its address opens it, and the human takes a page into its context (it moves
// to that page's own list) and out again (back to the whole book).
// Usage: node book_threads.mjs <web folder> <server url> <book id>
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const contextOf = async (page, id) =>
  (await rpc(page, "comment.list", { document: book, include_resolved: true })).find((t) => t.id === id)?.context;

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}`);
    await ready(page, "index");
    const thread = await rpc(page, "comment.add", { document: book, body: `About everything at ${width}`, author: "user" });
    const view = `.zc-thread[data-thread="${thread.id}"]`;

    await seen.step(`listed_apart_${width}`, async () => {
      await page.goto(`${url}/d/${book}/c/${thread.id}`);
      await page.waitForSelector(`.zc-book:not([hidden]) .zc-book-threads ${view}.zc-open`, { timeout: 30000 });
      const box = await page.$eval(".zc-panel", (node) => node.getBoundingClientRect().toJSON());
      return {
        heading: await page.textContent(".zc-book-head"),
        about: await page.$$eval(`${view} .zc-context-entry`, (nodes) => nodes.map((node) => node.textContent)),
        offered: await page.$$eval(`${view} .zc-context-add option`, (nodes) => nodes.map((node) => node.value)),
        in_page_list: await page.$$eval(`.zc-threads:not(.zc-book-threads) ${view}`, (nodes) => nodes.length),
        fits: box.left >= 0 && box.right <= width + 0.5,
        context: await contextOf(page, thread.id),
        thread_in_address: new URL(page.url()).pathname.includes("/c/"),
      };
    });

    await seen.step(`page_taken_in_${width}`, async () => {
      await page.selectOption(`${view} .zc-context-add`, "index");
      await page.waitForSelector(`.zc-threads:not(.zc-book-threads) ${view} .zc-context-entry[data-page="index"]`, {
        timeout: 30000,
      });
      return {
        about: await page.textContent(`${view} .zc-context-entry`),
        in_book_list: await page.$$eval(`.zc-book-threads ${view}`, (nodes) => nodes.length),
        context: await contextOf(page, thread.id),
        still_open: await page.$eval(view, (node) => node.classList.contains("zc-open")),
      };
    });

    await seen.step(`page_taken_out_${width}`, async () => {
      await page.click(`${view} .zc-context-remove`);
      await page.waitForSelector(`.zc-book-threads ${view} .zc-whole-book`, { timeout: 30000 });
      return { context: await contextOf(page, thread.id) };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
