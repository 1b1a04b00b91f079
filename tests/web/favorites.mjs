// A favourite conversation in a browser against a running zenip server, at 1400, 900
// and 390 px: the human stars an open conversation, it stands under Favorites in the
// page list by its name, and its row opens it.
// Usage: node favorites.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt, ready, rpc, traceCalls, releaseHeld } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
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
  // The threads are asked again (another conversation came) and the answer, made before
  // the star is pressed, comes in after the star's own event: the star stays pressed.
  await seen.step("star_outlives_an_older_answer", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    await traceCalls(context);
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    const target = await rpc(page, "comment.add", { document: book, body: "Star me late", author: "user", page: "guide/setup" });
    await page.goto(`${url}/d/${book}/c/${target.id}`);
    const star = `.zc-thread[data-thread="${target.id}"].zc-open .zc-favorite`;
    await page.waitForSelector(star);
    const asked = await page.evaluate(() => window.zenipCalls.length);
    await page.evaluate(() => (window.zenipHold = "document.get"));
    await rpc(page, "comment.add", { document: book, body: "Another one", author: "user", page: "guide/setup" });
    await page.waitForFunction((before) => window.zenipCalls.slice(before).some((call) => call.method === "document.get"), asked);
    await page.evaluate(() => (window.zenipHold = undefined));
    await page.click(star);
    await page.waitForSelector(`${star}[aria-pressed="true"]`);
    await releaseHeld(page, "document.get");
    await page.waitForFunction(() => window.zenipDelivered === "document.get");
    const pressed = await page.getAttribute(star, "aria-pressed");
    await context.close();
    return pressed;
  });
} finally {
  await browser.close();
}
seen.print();
