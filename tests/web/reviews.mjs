// A review page in a browser against a running zenip server and a real repository:
// the diff drawn under the page, two lines selected and commented on, then a commit
// that puts three lines above them: the page reloads on `review_changed` and the
// conversation moves down three lines.
// Usage: node reviews.mjs <web folder> <server url> <book id> <page> <repo>
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, releaseHeld, traceCalls } from "./browser.mjs";

const [webFolder, url, book, key, repo] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const row = (side, line) => `.review-row[data-path="src/app.txt"][data-side="${side}"][data-line="${line}"]`;
const threads = (page) =>
  page.$$eval(".review-thread", (nodes) =>
    nodes.map((node) => ({ start: Number(node.dataset.start), end: Number(node.dataset.end), outdated: node.classList.contains("review-thread-outdated") })),
  );

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await traceCalls(context);
  const page = await context.newPage();
  await page.goto(`${url}/d/${book}/p/${key}`);
  await ready(page, key);
  await page.waitForSelector('.review[data-state="ready"]', { timeout: 30000 });

  await seen.step("drawn", async () => ({
    header: await page.textContent(".review-branch"),
    files: await page.$$eval(".review-file", (nodes) => nodes.map((node) => node.dataset.path)),
  }));

  // A branch review has no pending GitHub review: its line composer offers none.
  await seen.step("composed", async () => {
    await page.click(`${row("new", 10)} .review-line-number`);
    await page.click(`${row("new", 11)} .review-line-number`, { modifiers: ["Shift"] });
    await page.fill(".review-comment-text", "Why ten?");
    return { lines: await page.textContent(".review-composer .review-lines"), github: await page.$$eval(".github-comment-form", (nodes) => nodes.length) };
  });

  await seen.step("commented", async () => {
    await page.click(".review-comment-send");
    await page.waitForSelector(".review-thread", { timeout: 30000 });
    return threads(page);
  });

  await seen.step("moved_down", async () => {
    const lines = ["new a", "new b", "new c"];
    for (let i = 1; i <= 20; i++) lines.push(i === 10 ? "line ten" : `line ${i}`);
    writeFileSync(join(repo, "src", "app.txt"), lines.join("\n") + "\n");
    execFileSync("git", ["commit", "-q", "-am", "three lines above"], { cwd: repo });
    await page.waitForFunction(() => document.querySelector(".review-thread")?.dataset.start === "13", null, { timeout: 30000 });
    return threads(page);
  });

  // Lines chosen and written on while the comment before is on its way: its answer
  // leaves the new composer open with its words.
  await seen.step("opened_while_one_goes", async () => {
    await page.click(`${row("new", 1)} .review-line-number`);
    await page.fill(".review-comment-text", "First.");
    await page.evaluate(() => (window.zenipHold = "comment.add"));
    await page.click(".review-comment-send");
    await page.click(`${row("new", 2)} .review-line-number`);
    await page.fill(".review-comment-text", "Second.");
    const released = await page.evaluate(() => performance.now());
    await releaseHeld(page, "comment.add");
    await page.waitForFunction(() => window.zenipDelivered === "comment.add", null, { timeout: 30000 });
    // The review is fetched again after the answer; read once that drawing stands.
    await page.waitForFunction((released) => window.zenipCalls.some((call) => call.method === "review.diff" && call.at > released), released, {
      timeout: 30000,
    });
    await page.waitForSelector('.review[data-state="ready"]:not([data-fetching])', { timeout: 30000 });
    return page.evaluate(() => ({
      lines: document.querySelector(".review-composer .review-lines")?.textContent ?? null,
      words: document.querySelector(".review-composer .review-comment-text")?.value ?? null,
    }));
  });
} finally {
  await browser.close();
  seen.print();
}
