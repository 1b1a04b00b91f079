// A branch review's comment kept for the review and taken back, in a browser against a
// running zenip server and a real repository, at 1400, 900 and 390 px: lines chosen,
// "Add to review" keeps the comment waiting for Send above the submit bar (on its lines,
// not sent), Discard asks first, Cancel keeps it, and Discard takes it back: gone from
// the list, from its lines and from the server.
// Usage: node review_discard.mjs <web folder> <server url> <book id> <page> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, rpc } from "./browser.mjs";

const [webFolder, url, book, key, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const row = (line) => `.review-row[data-path="src/app.txt"][data-side="new"][data-line="${line}"]`;
const stored = async (page, body) => (await rpc(page, "document.get", { target: book })).comments.filter((thread) => thread.body === body);

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/${key}`, width, { height: 900 });
    await page.waitForSelector('.review[data-state="ready"]', { timeout: 30000 });
    const body = `Why ten at ${width}?`;
    const item = ".review-waiting-item";

    await seen.step(`kept_${width}`, async () => {
      await page.click(`${row(10)} .review-line-number`);
      await page.fill(".review-comment-text", body);
      await page.click(".review-comment-later");
      await page.waitForSelector(`${item} >> text=${body}`, { timeout: 30000 });
      await page.$eval(item, (node) => node.scrollIntoView({ block: "center" }));
      await page.screenshot({ path: join(shots, `review-waiting-${width}.png`) });
      const box = await page.$eval(item, (node) => node.getBoundingClientRect().toJSON());
      const threads = await stored(page, body);
      return {
        head: await page.textContent(".review-waiting-head"),
        lines: await page.textContent(`${item} .review-waiting-lines`),
        line: await page.textContent(`${item} .review-waiting-line`),
        status: threads.map((thread) => thread.status),
        on_the_diff: (await page.$$(".review-thread")).length,
        fits: box.left >= 0 && box.right <= width + 0.5,
      };
    });

    await seen.step(`cancelled_${width}`, async () => {
      await page.click(`${item} .review-discard`);
      await page.click(".step-dialog .step-cancel");
      await page.waitForSelector(".step-dialog", { state: "detached", timeout: 30000 });
      return { items: (await page.$$(item)).length, stored: (await stored(page, body)).length };
    });

    await seen.step(`discarded_${width}`, async () => {
      await page.click(`${item} .review-discard`);
      const asked = await page.textContent(".step-dialog p");
      await page.click(".step-dialog .step-confirm");
      await page.waitForSelector(item, { state: "detached", timeout: 30000 });
      await page.waitForSelector(".review-thread", { state: "detached", timeout: 30000 });
      return { asked, waiting: (await page.$$(".review-waiting")).length, stored: (await stored(page, body)).length };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
