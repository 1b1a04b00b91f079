// The marks of a review whose conversation is the work's own, in a browser, the human
// acting in the page: a line comment kept for Send ("Add to review"), the agent's
// comment on lines through the command line, the agent's fix commit; then at 1400, 900
// and 390 px a click on each mark, and what the conversations panel shows beside the
// review: the conversation at the mark's message, lit and in view, the review still the
// page shown, and for the waiting message that it waits for Send, without a reply box.
// Usage: node review_waiting_marks.mjs <web folder> <server url> <book id> <review page> <repository>
//        <the fixed file> <zenip> <zenip home> <screenshot folder>
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, screenshotBothThemes } from "./browser.mjs";
import { cutMarks, litMessage, reviewSettled as settled } from "./review_page.mjs";

const [webFolder, url, book, review, repo, fixed, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);
const file = "src/calc.py";
const waiting = "Is -1 right when nothing is found?";
const agentSays = "The loop starts at the first value.";

const marksOf = (page) => `.review-file[data-path="${file}"] .review-thread`;

// The file's marks: the words of the message each opens, the line it stands on (0:
// listed above the lines) and what it adds to the words.
const marksNow = (page) =>
  page.$$eval(marksOf(page), (nodes) =>
    nodes.map((node) => {
      const says = node.querySelector(".review-thread-says, [data-thread-name]")?.textContent ?? "";
      return { says, line: Number(node.closest(".review-row")?.dataset.line ?? 0), note: node.textContent.slice(says.length) };
    }),
  );

try {
  {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/${review}`, 1400, { height: 900 });
    await settled(page);
    // The human keeps a comment on line 13 for the review's Send.
    await page.click(`.review-row[data-path="${file}"][data-side="new"][data-line="13"] .review-line-number`);
    await page.fill(".review-comment-text", waiting);
    await page.click(".review-comment-later");
    await page.waitForSelector(`.review-waiting-item >> text=${waiting}`, { timeout: 30000 });
    // And sends one at once on the blank line 8: its mark stands on its line, current.
    await page.click(`.review-row[data-path="${file}"][data-side="new"][data-line="8"] .review-line-number`);
    await page.fill(".review-comment-text", "Why two blank lines?");
    await page.click(".review-comment-send");
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 2, marksOf(page), { timeout: 30000 });
    await settled(page);
    await seen.step("blank_line", () => marksNow(page));
    // The agent comments on line 3 from the repository, then commits the fix.
    execFileSync(zenip, ["comment", "add", book, agentSays, "--page", review, "--file", file, "--lines", "3", "--side", "new", "--excerpt"], {
      cwd: repo,
      env: { ...process.env, ZENIP_HOME: home },
    });
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 3, marksOf(page), { timeout: 30000 });
    copyFileSync(fixed, join(repo, file));
    execFileSync("git", ["commit", "-q", "-am", "Add in place"], { cwd: repo });
    await page.waitForSelector(`.review-row[data-path="${file}"][data-side="new"][data-line="15"]`, { timeout: 30000 });
    await settled(page);
    await seen.step("waiting_line", () => page.textContent(".review-waiting-item .review-waiting-lines"));
    await seen.step("marks", () => marksNow(page));
    await context.close();
  }
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/${review}`, width, { height: 900 });
    await settled(page);
    // The marks' words stand whole beside their lines.
    await seen.step(`whole_${width}`, () => cutMarks(page, file));
    for (const [step, words] of [[`waiting_opened_${width}`, waiting], [`agent_opened_${width}`, "(moved from line 3)"]]) {
      await seen.step(step, async () => {
        if (await page.isVisible(".zc-close")) {
          await page.click(".zc-close");
          // Closing the panel draws the marks again: the mark to click is one of the new ones.
          await settled(page);
        }
        const mark = page.locator(marksOf(page), { hasText: words });
        await mark.scrollIntoViewIfNeeded();
        await mark.click();
        const { says, in_view, page: shownPage, waits, reply_box } = await litMessage(page);
        await screenshotBothThemes(page, join(shots, `${step}`));
        return { says, in_view, page: shownPage, waits, reply_box };
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
