// After a page and then its folder are moved in a browser, at 1400, 900 and 390 px,
// the pages ask for nothing by an old name: no call is refused and the console stays
// clean while the page follows the moves and the reader goes on to another page.
// Then the page shown is deleted on disk: it says the book has no such page, again
// without asking for it.
// Usage: node moved_pages.mjs <web folder> <server url> <book id at 1400> <at 900> <at 390>
//        <book folder at 1400> <at 900> <at 390>
import { unlinkSync } from "node:fs";
import { Observations, drawnAfterChange, eventCursor, launch, pathOf, ready, rpc, traceChannel, openNarrowMenu, until } from "./browser.mjs";

const [webFolder, url, ...rest] = process.argv.slice(2);
const books = rest.slice(0, 3);
const folders = rest.slice(3, 6);
const seen = new Observations();
const browser = await launch(webFolder);
const summaryOf = (id) => `.book-nav details[data-folder="section:${id}"] > summary`;

// Opens the page list where a narrow window keeps it in a drawer.
const openList = async (page) => {
  const closed = await page.evaluate(() => document.querySelector(".book-screen")?.dataset.drawer !== "open");
  if (closed && (await page.isVisible(".nav-button"))) await page.click(".nav-button");
};
// Waits until the server holds a reading of `page` for `book`: the pages' last call
// after a page is drawn.
const readAt = (page, book, key) =>
  until(async () => (await rpc(page, "document.get", { target: book })).reading?.page === key, `a reading of ${key}`, { every: 50 });

try {
  for (const [at, width] of [1400, 900, 390].entries()) {
    const book = books[at];
    await seen.step(`quiet_after_moves_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      await traceChannel(context);
      const page = await context.newPage();
      page.setDefaultTimeout(30000);
      const refused = [];
      const errors = [];
      page.on("response", async (response) => {
        if (response.status() < 400) return;
        const asked = response.request().postData() ?? "";
        const call = asked === "" ? undefined : JSON.parse(asked);
        refused.push(call === undefined ? `${response.status()} ${response.url()}` : `${response.status()} ${call.method} ${call.params?.page ?? ""}`.trim());
      });
      page.on("console", (message) => {
        if (message.type() === "error") errors.push(message.text());
      });
      page.on("pageerror", (error) => errors.push(String(error)));
      await page.goto(`${url}/d/${book}/p/guide/usage`);
      await ready(page, "guide/usage");
      await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

      // The page moved into another folder from its own menu.
      let since = await eventCursor(page);
      await openNarrowMenu(page);
      await page.click('.page-menu [data-step="Move…"]');
      await page.click('.move-dialog [data-move-to="reference"]');
      await ready(page, "reference/usage");
      await drawnAfterChange(page, since);

      // Its folder moved into the other one from the folder's menu.
      await openList(page);
      since = await eventCursor(page);
      await page.hover(summaryOf("reference"));
      await page.click(`${summaryOf("reference")} [data-folder-more="reference"]`);
      await page.click(`${summaryOf("reference")} [data-folder-move="reference"]`);
      await page.fill(".folder-dialog .step-name", "guide");
      await page.click(".folder-dialog .step-confirm");
      await ready(page, "guide/reference/usage");
      await drawnAfterChange(page, since);
      await readAt(page, book, "guide/reference/usage");

      // The reader goes on to a page beside it in the list.
      await openList(page);
      await page.click('.book-nav a.nav-page[data-page="guide/reference/diagrams"]');
      await ready(page, "guide/reference/diagrams");
      await readAt(page, book, "guide/reference/diagrams");
      const path = pathOf(page).split("/p/")[1];

      // The file of the page shown deleted outside zenip.
      unlinkSync(`${folders[at]}/guide/reference/diagrams.md`);
      await page.waitForSelector('#page[data-state="failed"][data-page="guide/reference/diagrams"]');
      const shown = await page.textContent("#page .failure");
      await context.close();
      return { path, refused, errors, shown };
    });
  }
} finally {
  await browser.close();
}
seen.print();
