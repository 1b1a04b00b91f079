// A review across a fix commit in a browser, the human acting in the page: two line
// comments from the review's composer, the agent's fix commit and its answer on the new
// lines through the command line, then at 1400, 900 and 390 px the marks of "All
// changes" and "Since last read" (where each stands, what it says, whose message it
// names), a click and an Enter on a mark, and what the conversations panel then shows.
// Usage: node review_marks.mjs <web folder> <server url> <book id> <review page> <repository>
//        <the fixed file> <zenip> <zenip home> <screenshot folder>
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, screenshotBothThemes } from "./browser.mjs";
import { cutMarks, litMessage, reviewSettled as settled } from "./review_page.mjs";

const [webFolder, url, book, review, repo, fixed, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);
const file = "src/calc.py";

const open = async (page) => {
  await page.goto(`${url}/d/${book}/p/${review}`);
  await ready(page, review);
  await settled(page);
  // The marks name their conversation once the conversations are known.
  await page.waitForFunction(() => [...document.querySelectorAll(".review-thread [data-thread-name]")].every((node) => node.textContent !== "a conversation"), null, {
    timeout: 30000,
  });
};

// The marks of the file, in the order of the conversation's messages: whether it is
// listed above the lines or stands on one (which side, which line), what it adds to the
// words of its message, and the words of the message it opens.
const marks = async (page) => {
  const threads = await rpc(page, "comment.list", { document: book, include_resolved: true });
  const messages = threads.flatMap((thread) => [thread, ...(thread.replies ?? [])].map((message) => ({ thread: thread.id, ...message })));
  const found = await page.$$eval(`.review-file[data-path="${file}"] .review-thread`, (nodes) =>
    nodes.map((node) => {
      const row = node.closest(".review-row");
      const name = node.querySelector(".review-thread-says, [data-thread-name]")?.textContent ?? "";
      return {
        comment: node.dataset.comment,
        message: node.dataset.message ?? node.dataset.comment,
        listed: row === null,
        side: node.dataset.side,
        line: Number(node.dataset.end),
        note: node.textContent.slice(name.length),
        button: node.tagName === "BUTTON",
      };
    }),
  );
  const index = (mark) => messages.findIndex((message) => message.id === mark.message);
  return found
    .sort((a, b) => index(a) - index(b))
    .map(({ comment, message, button, ...mark }) => ({ ...mark, says: messages[index({ message })]?.body ?? null, ...(button ? {} : { button }) }));
};

const says = async (page, lit) => {
  const threads = await rpc(page, "comment.list", { document: book, include_resolved: true });
  const message = threads.flatMap((thread) => [thread, ...(thread.replies ?? [])]).find((each) => each.id === lit.message);
  return { says: message?.body ?? null, in_view: lit.in_view };
};
// Closes the panel so the next mark is reached as the human would.
const closePanel = async (page) => {
  if (await page.isVisible(".zc-close")) await page.click(".zc-close");
};
const mark = (page, says, messages) =>
  page.locator(`.review-file[data-path="${file}"] .review-thread[data-message="${messages[says]}"], .review-file[data-path="${file}"] .review-thread[data-comment="${messages[says]}"]:not([data-message])`);

try {
  {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page = await context.newPage();
    await open(page);
    await seen.step("commented", async () => {
      for (const [line, words] of [[6, "Can this overflow?"], [13, "Is -1 right when nothing is found?"]]) {
        const count = await page.$$eval(".review-thread", (nodes) => nodes.length);
        await page.click(`.review-row[data-path="${file}"][data-side="new"][data-line="${line}"] .review-line-number`);
        await page.fill(".review-comment-text", words);
        await page.click(".review-comment-send");
        await page.waitForFunction((before) => document.querySelectorAll(".review-thread").length > before, count, { timeout: 30000 });
      }
      await settled(page);
      return (await marks(page)).map(({ side, line, note }) => ({ line, side, note }));
    });
    // The agent's fix, then its answer on the new line at the new commit.
    copyFileSync(fixed, join(repo, file));
    execFileSync("git", ["commit", "-q", "-am", "Add in place"], { cwd: repo });
    const head = execFileSync("git", ["rev-parse", "HEAD"], { cwd: repo }).toString().trim();
    // The review is drawn again with the fix: the file has its fifteenth line.
    await page.waitForSelector(`.review-row[data-path="${file}"][data-side="new"][data-line="15"]`, { timeout: 30000 });
    await settled(page);
    const thread = (await rpc(page, "comment.list", { document: book }))[0].id;
    execFileSync(zenip, ["comment", "reply", thread, "Now it adds in place.", "--file", file, "--lines", "7", "--side", "new", "--commit", head], {
      cwd: repo,
      env: { ...process.env, ZENIP_HOME: home },
    });
    await page.waitForFunction(() => document.querySelectorAll(".review-thread").length === 3, null, { timeout: 30000 });
    await context.close();
  }
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 900 } });
    const page = await context.newPage();
    await open(page);
    const threads = await rpc(page, "comment.list", { document: book });
    const messages = Object.fromEntries([threads[0], ...threads[0].replies].map((message) => [message.body, message.id]));
    await closePanel(page);
    await seen.step(`all_${width}`, async () => {
      await page.locator(`.review-file[data-path="${file}"]`).scrollIntoViewIfNeeded();
      await screenshotBothThemes(page, join(shots, `review-marks-all-${width}`));
      return marks(page);
    });
    // Every mark's words stand whole inside the file's box, none cut at its edge.
    await seen.step(`whole_${width}`, () => cutMarks(page, file));
    await seen.step(`clicked_${width}`, async () => {
      await mark(page, "Can this overflow?", messages).click();
      const lit = await litMessage(page);
      await screenshotBothThemes(page, join(shots, `review-marks-clicked-${width}`));
      return says(page, lit);
    });
    await closePanel(page);
    await seen.step(`entered_${width}`, async () => {
      await mark(page, "Now it adds in place.", messages).focus();
      await page.keyboard.press("Enter");
      return says(page, await litMessage(page));
    });
    await closePanel(page);
    await seen.step(`since_${width}`, async () => {
      // The parts' tabs may stand under the top bar where the last click left the page.
      await page.locator('.review-part[data-part="since"]').evaluate((tab) => tab.scrollIntoView({ block: "center" }));
      await page.click('.review-part[data-part="since"]');
      await page.waitForSelector('.review-part[data-part="since"][aria-selected="true"]', { timeout: 30000 });
      await settled(page);
      await page.locator(`.review-file[data-path="${file}"]`).scrollIntoViewIfNeeded();
      await screenshotBothThemes(page, join(shots, `review-marks-since-${width}`));
      return marks(page);
    });
    await seen.step(`since_whole_${width}`, () => cutMarks(page, file));
    await seen.step(`since_clicked_${width}`, async () => {
      await mark(page, "Can this overflow?", messages).click();
      return says(page, await litMessage(page));
    });
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
