// Two conversations on one line of a review, in a browser, at 1400x900, 1280x720,
// 1920x1080, 900 and 390 px: each mark stands whole at a readable width beside the line
// or under it, never in the line numbers' column, its words on one line; the row is as
// tall as its code and the marks' lines, not a word a line; nothing lies over either
// mark, and a click on each opens the conversation at its message.
// Usage: node review_line_marks.mjs <web folder> <server url> <book id> <review page> <screenshot folder> <file> <line>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, screenshotBothThemes, windowSizes } from "./browser.mjs";
import { closeConversation, cutMarks, openedByMark, openReview } from "./review_page.mjs";

const [webFolder, url, book, review, shots, file, line] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);
const row = `.review-row[data-path="${file}"][data-side="new"][data-line="${line}"]`;

// Each mark of the row as measured: its words, how many lines they take, whether it
// stands clear of the numbers' columns (its left edge at or past the code's), whether
// it is wider than a few letters, and whether a press at its middle lands on it. The
// row's height in lines of code. Found and measured in one go, as a review drawn again
// in between would leave the row found out of the page.
const measured = (page) =>
  page.evaluate((row) => {
    const node = document.querySelector(row);
    const code = node.querySelector(".review-text");
    const codeLeft = code.getBoundingClientRect().left;
    const lineHeight = parseFloat(getComputedStyle(code).lineHeight);
    const marks = [...node.querySelectorAll(".review-thread")].map((mark) => {
      const box = mark.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return {
        says: mark.textContent,
        lines: Math.round(box.height / parseFloat(getComputedStyle(mark).lineHeight)),
        clear_of_numbers: box.left >= codeLeft - 0.5,
        readable: box.width >= 100,
        on_top: hit !== null && mark.contains(hit),
      };
    });
    return { marks, row_lines: Math.round(node.getBoundingClientRect().height / lineHeight) };
  }, row);

try {
  for (const [width, height] of windowSizes) {
    const { context, page } = await openReview(browser, url, book, review, width, height);
    await page.waitForFunction((row) => document.querySelectorAll(`${row} .review-thread`).length === 2, row, { timeout: 30000 });
    await seen.step(`drawn_${width}`, async () => {
      await closeConversation(page);
      await page.locator(row).evaluate((node) => node.scrollIntoView({ block: "center" }));
      await screenshotBothThemes(page, join(shots, `review-line-marks-${width}`));
      return { ...(await measured(page)), cut: await cutMarks(page, file) };
    });
    // Each mark by the message it opens: two comments on one line may be messages of one conversation.
    const marks = await page.$$eval(`${row} .review-thread`, (nodes) =>
      nodes.map((node) => (node.dataset.message === undefined ? `[data-comment="${node.dataset.comment}"]:not([data-message])` : `[data-message="${node.dataset.message}"]`)),
    );
    for (const [at, mark] of marks.entries()) {
      await seen.step(`opened_${width}_${at + 1}`, async () => {
        await closeConversation(page);
        return openedByMark(page, `${row} .review-thread${mark}`);
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
