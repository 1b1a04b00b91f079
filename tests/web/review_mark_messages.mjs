// The marks of a review whose own conversation is long, after the agent's fix commit
// moved the lines its messages name, in a browser at 1400x900, 1280x720, 1920x1080, 900
// and 390 px: each mark says the words of its own message, not the conversation's name,
// and a click on it, on nothing else, opens the conversation beside the review at that
// message, which stays in view once the conversation is at rest, never its end instead.
// Usage: node review_mark_messages.mjs <web folder> <server url> <book id> <review page> <screenshot folder> <file>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, screenshotBothThemes, windowSizes } from "./browser.mjs";
import { clickUncovered, closeConversation, litMessage, messageInViewAtRest, openReview } from "./review_page.mjs";

const [webFolder, url, book, review, shots, file] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);
const marks = `.review-file[data-path="${file}"] .review-row .review-thread`;

// The file's marks on their lines: what each says, the line and what its place adds.
const marksNow = (page) =>
  page.$$eval(marks, (nodes) =>
    nodes.map((node) => {
      const says = node.querySelector(".review-thread-says, [data-thread-name]")?.textContent ?? "";
      return { says, line: Number(node.closest(".review-row").dataset.line), note: node.textContent.slice(says.length) };
    }),
  );

try {
  for (const [width, height] of windowSizes) {
    const { context, page } = await openReview(browser, url, book, review, width, height);
    // The window before opened the conversation, which the review opens with again.
    if (await page.isVisible(".zc-close")) await page.click(".zc-close");
    await seen.step(`marks_${width}`, () => marksNow(page));
    // The messages the marks open, in the order they stand.
    const ids = await page.$$eval(marks, (nodes) => nodes.map((node) => node.dataset.message ?? node.dataset.comment));
    for (const [index, id] of ids.entries()) {
      await seen.step(`opened_${width}_${index}`, async () => {
        // Closing the panel draws the marks again: the mark to click is one of the new ones.
        await closeConversation(page);
        await clickUncovered(page, `${marks}[data-message="${id}"]`);
        const { says, in_view } = await litMessage(page);
        const at_rest = await messageInViewAtRest(page, id);
        await screenshotBothThemes(page, join(shots, `review-mark-messages-${width}-${index}`));
        return { says, in_view, at_rest };
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
