// A comment on a long line of a review, in a browser, at 1400x900, 1280x720, 1920x1080,
// 900 and 390 px: the comment's mark keeps a readable width (beside the line where the
// line leaves it room, under it otherwise), its words in a line or two, not a word a
// line; the line's numbers stay on their code line; and a click on the mark, on nothing
// else, opens the conversation at its message.
// Usage: node review_long_line.mjs <web folder> <server url> <book id> <review page> <screenshot folder> <file> <line>...
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, screenshotBothThemes, windowSizes } from "./browser.mjs";
import { closeConversation, cutMarks, openedByMark, openReview } from "./review_page.mjs";

const [webFolder, url, book, review, shots, file, ...lines] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);
const rowOf = (line) => `.review-row[data-path="${file}"][data-side="new"][data-line="${line}"]`;

// The mark's lines of words, and whether each number of the row stands on the first
// line of its code: its words' top where the code's words' top is, within a pixel. Found
// and measured in one go: a review drawn again between the two (a conversation's event
// comes when it likes) leaves a found row out of the page, measured as nothing.
const geometry = (page, row) =>
  page.evaluate((row) => {
    const node = document.querySelector(row);
    const wordsTop = (each) => {
      const range = document.createRange();
      range.selectNodeContents(each);
      return range.getClientRects()[0]?.top ?? NaN;
    };
    const mark = node.querySelector(".review-thread");
    const code = wordsTop(node.querySelector(".review-text"));
    const lineHeight = parseFloat(getComputedStyle(mark).lineHeight);
    const numbers = [...node.querySelectorAll(".review-old, .review-line-number")].filter((each) => each.textContent !== "");
    return {
      mark_lines: Math.round(mark.getBoundingClientRect().height / lineHeight),
      numbers_on_line: numbers.length > 0 && numbers.every((each) => Math.abs(wordsTop(each) - code) <= 1),
    };
  }, row);

try {
  for (const [width, height] of windowSizes) {
    const { context, page } = await openReview(browser, url, book, review, width, height);
    for (const line of lines) await page.waitForSelector(`${rowOf(line)} .review-thread`, { timeout: 30000 });
    // The window before opened the conversation, which the review opens with again.
    if (await page.isVisible(".zc-close")) await page.click(".zc-close");
    for (const line of lines) {
      const row = rowOf(line);
      await seen.step(`drawn_${width}_${line}`, async () => {
        // The conversation the last mark opened goes: the lines take the room it took.
        await closeConversation(page);
        await page.locator(row).scrollIntoViewIfNeeded();
        await screenshotBothThemes(page, join(shots, `review-long-line-${width}-${line}`));
        return { ...(await geometry(page, row)), cut: await cutMarks(page, file) };
      });
      await seen.step(`opened_${width}_${line}`, () => openedByMark(page, `${row} .review-thread`));
    }
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
