// A favourite conversation in a browser against a running zenip server, at 1400, 900
// and 390 px: the human stars an open conversation, it stands under Favorites in the
// page list by its name, and its row opens it.
// Usage: node favorites.mjs <web folder> <server url> <book id>
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    const thread = await rpc(page, "comment.add", { document: book, body: `Keep this one at ${width}`, author: "user", page: "guide/setup" });
    await page.goto(`${url}/d/${book}/c/${thread.id}`);
    const view = `.zc-thread[data-thread="${thread.id}"].zc-open`;
    await page.waitForSelector(`${view} .zc-favorite`, { timeout: 30000 });
    const row = `.nav-favorite-thread[data-favorite-row="#${thread.id}"]`;
    await seen.step(`starred_${width}`, async () => {
      await page.click(`${view} .zc-favorite`);
      await page.waitForSelector(`${view} .zc-favorite[aria-pressed="true"]`, { timeout: 30000 });
      await page.waitForSelector(row, { state: "attached", timeout: 30000 });
      return { row: await page.textContent(row), button: await page.textContent(`${view} .zc-favorite`) };
    });
    await seen.step(`opened_from_favorites_${width}`, async () => {
      await page.click(`${view} .zc-heading`);
      await page.click(".zc-close");
      if (await page.isVisible(".nav-button")) await page.click(".nav-button");
      await page.click(row);
      await page.waitForSelector(view, { timeout: 30000 });
      return new URL(page.url()).pathname.endsWith("/p/guide/setup");
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
