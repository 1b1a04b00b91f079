// A conversation opened by its address and its context changed, in a browser against a
// running zenip server, at 1400, 900 and 390 px: the page list lights the one page
// shown as current (not also the pinned page read before); a page taken into the
// conversation's context, and the page shown
// taken out of it (its ×), leave the conversation open in the panel and the address
// where it was.
// Usage: node context_changes.mjs <web folder> <server url> <book id>
import { Observations, launch, pathOf, ready, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const contextOf = async (page, id) =>
  (await rpc(page, "comment.list", { document: book, include_resolved: true })).find((t) => t.id === id)?.context;

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    const thread = await rpc(page, "comment.add", { document: book, page: "guide/setup", body: `About the setup at ${width}`, author: "user" });
    const view = `.zc-thread[data-thread="${thread.id}"]`;
    const address = `/d/${book}/c/${thread.id}`;
    const open = () => page.$$eval(`.zc-panel:not([hidden]) ${view}.zc-open`, (nodes) => nodes.length === 1);

    await seen.step(`by_address_${width}`, async () => {
      // The page read last, pinned, is shown first, then the conversation's page.
      await rpc(page, "page.favorite", { document: book, page: "index", favorite: true });
      await page.reload();
      await ready(page, "index");
      await page.goto(`${url}${address}`);
      await ready(page, "guide/setup");
      await page.waitForSelector(`${view}.zc-open`, { timeout: 30000 });
      return {
        current: await page.$$eval('nav.book-nav a[aria-current="page"]', (nodes) => [...new Set(nodes.map((node) => node.dataset.page ?? node.dataset.favoriteRow))]),
        open: await open(),
      };
    });

    await seen.step(`page_taken_in_${width}`, async () => {
      const before = pathOf(page);
      await page.selectOption(`${view} .zc-context-add`, "guide/usage");
      await page.waitForSelector(`${view} .zc-context-entry[data-page="guide/usage"]`, { timeout: 30000 });
      return { context: await contextOf(page, thread.id), open: await open(), address: pathOf(page) === before, page: await page.getAttribute("#page", "data-page") };
    });

    await seen.step(`shown_page_taken_out_${width}`, async () => {
      const before = pathOf(page);
      await page.click(`${view} .zc-context-entry[data-page="guide/setup"] .zc-context-remove`);
      await page.waitForSelector(`${view} .zc-context-entry[data-page="guide/setup"]`, { state: "detached", timeout: 30000 });
      // The page has drawn twice since the thread came back: a panel that dropped it has by now.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      return { context: await contextOf(page, thread.id), open: await open(), address: pathOf(page) === before, page: await page.getAttribute("#page", "data-page") };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
