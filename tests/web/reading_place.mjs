// The reading place as a reader meets it: a book scrolled down a long page reopens
// there after a reload, and the document opened without a page opens on the page
// left, at 1400, 900 and 390 px, also beside an open conversation, a heading at the same
// height in the window; a page gone since falls back to its parent; a folded
// block stays folded. Prints what each step saw. Usage:
//   node reading_place.mjs <web folder> <server url> <book id> <book folder>
import { renameSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, pathOf, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, folder] = process.argv.slice(2);
const seen = new Observations();

// The block at the view's top edge, as the reader sees it.
const topBlock = (page) =>
  page.evaluate(() => {
    const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const block = [...document.querySelectorAll("#page .page-content > [data-block]")].find((node) => node.getBoundingClientRect().bottom > edge);
    return block?.textContent.trim().split("\n")[0];
  });
// Waits until the server holds the reading the page reported.
async function stored(page, wanted) {
  let reading;
  await until(
    async () => {
      reading = (await rpc(page, "document.get", { target: book })).reading;
      return reading !== undefined && reading.page === wanted.page && (wanted.block === undefined || reading.place?.block === wanted.block);
    },
    () => `the reading ${JSON.stringify(wanted)} stored (the server holds ${JSON.stringify(reading)})`,
    { every: 50 },
  );
}
const folded = (page) =>
  until(async () => (await rpc(page, "document.get", { target: book })).folds?.long?.["More about it"] === true, "the fold stored", { every: 50 });

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`reload_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/long`, width, { height: 700 });
      const heading = page.locator("#page h2", { hasText: "Part 17" });
      // The heading's block just under the top bar, a few pixels scrolled past its top.
      await heading.evaluate((node) => {
        const block = node.closest("[data-block]");
        const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
        window.scrollBy(0, block.getBoundingClientRect().top - edge + 5);
      });
      const before = await topBlock(page);
      const block = await page.evaluate(() => {
        const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
        return [...document.querySelectorAll("#page .page-content > [data-block]")].find((node) => node.getBoundingClientRect().bottom > edge).dataset.block;
      });
      await stored(page, { page: "long", block });
      await page.reload();
      await ready(page, "long");
      await page.waitForFunction(() => window.scrollY > 0, null, { timeout: 30000 });
      const afterReload = await topBlock(page);
      // The document's own address opens the page left, at its place.
      await page.goto(`${url}/d/${book}`);
      await ready(page, "long");
      await page.waitForFunction(() => window.scrollY > 0, null, { timeout: 30000 });
      const reopened = { path: pathOf(page).endsWith("/p/long"), block: await topBlock(page) };
      await context.close();
      return { before, after_reload: afterReload, reopened };
    });
  }
  // With a conversation open beside the page, which narrows the text: a heading left
  // 124 px down the window comes back 124 px down, beside the same conversation.
  {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/long`, 1400);
    await rpc(page, "comment.add", { document: book, body: "About the parts", author: "user", page: "long" });
    await context.close();
  }
  for (const width of [1400, 900, 390]) {
    await seen.step(`reload_beside_a_conversation_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/long`, width, { height: 700 });
      await page.waitForSelector(".zc-toggle:not([hidden])", { timeout: 30000 });
      if (await page.isHidden("#conversations")) await page.click(".zc-toggle");
      // The reading of the width before may bring the conversation back open already.
      await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
      if (await page.isHidden('.zc-thread[data-thread="c1"].zc-open')) await page.click('.zc-thread[data-thread="c1"] .zc-heading');
      await page.waitForSelector('.zc-thread[data-thread="c1"].zc-open', { timeout: 30000 });
      const heading = page.locator("#page h2", { hasText: "Part 17" });
      const top = () => heading.evaluate((node) => Math.round(node.getBoundingClientRect().top));
      await heading.evaluate((node) => window.scrollBy(0, node.getBoundingClientRect().top - 124));
      const before = await top();
      let reading;
      await until(
        async () => {
          reading = (await rpc(page, "document.get", { target: book })).reading;
          return reading?.conversation === "c1" && reading.place !== undefined && reading.scroll === Math.round(await page.evaluate(() => window.scrollY));
        },
        () => `the place beside c1 stored (the server holds ${JSON.stringify(reading)})`,
        { every: 50 },
      );
      await page.reload();
      await ready(page, "long");
      await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
      const after = { at: await top(), conversation: await page.isVisible('.zc-thread[data-thread="c1"].zc-open') };
      await context.close();
      return { before, after };
    });
  }
  // A new conversation begun before the place left has come back: the conversation
  // that stood beside the page stays closed, and the words and the keyboard stay with
  // the new one.
  for (const width of [1400, 900, 390]) {
    await seen.step(`begun_before_the_place_comes_${width}`, async () => {
      {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/long`, width);
        await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
        if (await page.isHidden("#conversations")) await page.click(".zc-toggle");
        if (await page.isHidden('.zc-thread[data-thread="c1"].zc-open')) await page.click('.zc-thread[data-thread="c1"] .zc-heading');
        await until(async () => (await rpc(page, "document.get", { target: book })).reading?.conversation === "c1", "the conversation beside the page stored", { every: 50 });
        await context.close();
      }
      const context = await browser.newContext({ viewport: { width, height: 700 } });
      const page = await context.newPage();
      // The document, with the place left, comes only once the human has begun.
      let release;
      const released = new Promise((done) => (release = done));
      await page.route("**/api/rpc", async (route) => {
        if (route.request().postDataJSON()?.method === "document.get") await released;
        await route.fallback();
      });
      await page.goto(`${url}/d/${book}/p/long`);
      await ready(page, "long");
      await page.focus("#page .page-content > [data-block] .zc-margin");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
      await page.keyboard.type("Begun first.");
      release();
      await page.waitForFunction(
        () => ["zenip-reading-restored", "zenip-marks-shown"].every((mark) => performance.getEntriesByName(mark).length > 0),
        null,
        { timeout: 30000 },
      );
      const after = await page.evaluate(() => ({
        left_open: document.querySelector('.zc-thread[data-thread="c1"].zc-open') !== null,
        words: document.querySelector(".zc-new-thread textarea")?.value ?? null,
        typing_there: document.activeElement?.matches(".zc-new-thread textarea") ?? false,
      }));
      await context.close();
      return after;
    });
  }
  await seen.step("fold_kept", async () => {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/long`, 1400);
    const shownAtFirst = await page.$eval("#page details", (node) => node.open);
    await page.click("#page details > summary");
    await folded(page);
    await page.reload();
    await ready(page, "long");
    await page.waitForFunction(() => document.querySelector("#page details")?.open === false, null, { timeout: 30000 });
    await context.close();
    return { open_at_first: shownAtFirst, open_after_reload: false };
  });
  await seen.step("gone_falls_back_to_its_parent", async () => {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/03a-child`, 1400);
    await stored(page, { page: "03a-child" });
    const reading = (await rpc(page, "document.get", { target: book })).reading;
    renameSync(join(folder, "03a-child.md"), join(folder, "gone.txt"));
    // The server sees the file go before the document is opened again.
    await until(async () => !(await rpc(page, "document.get", { target: book })).book.pages.some((entry) => entry.id === "03a-child"), "the page gone from the book", { every: 50 });
    await context.close();
    const later = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    const again = await later.newPage();
    await again.goto(`${url}/d/${book}`);
    await ready(again, "03-guide");
    const path = pathOf(again);
    await later.close();
    return { above: reading.above, opened: path.split("/p/")[1] };
  });
} finally {
  await browser.close();
}
seen.print();
