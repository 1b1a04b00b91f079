// A review's line composer opened on a line at the window's foot, in a browser at
// 1400x900, 1280x720, 1920x1080, 900 and 390 px: the composer comes whole into view, its
// field, "Comment" and "Add to review" each where a press lands on it, and the comment
// added from it waits with the review.
// Usage: node review_composer_view.mjs <web folder> <server url> <book id> <review page> <screenshot folder> <file> <line>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, windowSizes } from "./browser.mjs";
import { closeConversation, openReview } from "./review_page.mjs";

const [webFolder, url, book, review, shots, file, line] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);
const row = `.review-row[data-path="${file}"][data-side="new"][data-line="${line}"]`;

// Where a press at the middle of what `selector` finds lands: there, or what covers it.
// Found and measured in one go, as a review drawn again in between would leave the node
// found out of the page.
const pressPoint = (page, selector) =>
  page.evaluate((selector) => {
    const node = document.querySelector(selector);
    const box = node.getBoundingClientRect();
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    const inside = box.top >= 0 && box.bottom <= window.innerHeight;
    const hit = document.elementFromPoint(x, y);
    return { x, y, on_top: inside && hit !== null && node.contains(hit) };
  }, selector);

try {
  for (const [width, height] of windowSizes) {
    const { context, page } = await openReview(browser, url, book, review, width, height);
    await closeConversation(page);
    await seen.step(`opened_${width}`, async () => {
      // The line stands at the window's foot, as the reader scrolled it there: its
      // composer will open with the top of its field in the window, the rest below.
      // Scrolled there until it stays there two frames: the page drawn late (its code
      // coloured, its place restored) may move it again.
      const atFoot = await page
        .waitForFunction(
          (row) =>
            new Promise((answer) => {
              const node = document.querySelector(row);
              window.scrollBy(0, node.getBoundingClientRect().bottom - window.innerHeight + 40);
              requestAnimationFrame(() =>
                requestAnimationFrame(() => {
                  const bottom = node.getBoundingClientRect().bottom;
                  answer(bottom >= window.innerHeight - 60 && bottom <= window.innerHeight - 20);
                }),
              );
            }),
          row,
          { timeout: 30000, polling: 100 },
        )
        .then(
          () => true,
          () => false,
        );
      const number = await pressPoint(page, `${row} .review-line-number`);
      if (!number.on_top) return "the line's number is not where it is pressed";
      await page.mouse.click(number.x, number.y);
      await page.waitForSelector(".review-composer .review-comment-later", { timeout: 30000 });
      // Once the window has come to rest.
      await page.waitForFunction(
        () =>
          new Promise((answer) => {
            const before = window.scrollY;
            requestAnimationFrame(() => requestAnimationFrame(() => answer(window.scrollY === before)));
          }),
        null,
        { timeout: 30000 },
      );
      await page.screenshot({ path: join(shots, `review-composer-${width}.png`) });
      const parts = {};
      for (const [name, selector] of [["field", ".review-comment-text"], ["comment", ".review-comment-send"], ["add_to_review", ".review-comment-later"]]) {
        parts[name] = (await pressPoint(page, `.review-composer ${selector}`)).on_top;
      }
      const focused = await page.evaluate(() => document.activeElement?.classList.contains("review-comment-text") ?? false);
      return { at_foot: atFoot, ...parts, focused };
    });
    await seen.step(`added_${width}`, async () => {
      const marks = await page.$$eval(`${row} .review-thread`, (nodes) => nodes.length);
      await page.keyboard.type(`Look again at ${width}`);
      const later = await pressPoint(page, ".review-composer .review-comment-later");
      if (!later.on_top) return "Add to review is not where it is pressed";
      await page.mouse.click(later.x, later.y);
      await page.waitForFunction(([row, marks]) => document.querySelectorAll(`${row} .review-thread`).length > marks, [row, marks], { timeout: 30000 });
      return { composer_gone: (await page.$(".review-composer")) === null };
    });
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
