// A review's keys in a browser against a running zenip server and a real repository,
// at 1400, 900 and 390 px: N, N, N, P walks the places the review's conversations point
// at, in the diff's order across its files (the lines its threads stand on and the lines
// an agent's message names), each lit and in view; and with the flag
// `focus_views` on, Ctrl+Cmd+3 leaves the code alone across the window, Ctrl+Cmd+2 the
// conversation and the code, Ctrl+Cmd+1 everything again.
// Usage: node review_keys.mjs <web folder> <server url> <book id> <review page> <screenshot folder> <repository>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, review, shots, repo] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

const open = async (page) => {
  await page.goto(`${url}/d/${book}/p/${review}`);
  await ready(page, review);
  await page.waitForSelector('html[data-shortcuts="ready"]', { state: "attached", timeout: 30000 });
  await page.waitForSelector('.review[data-state="ready"]:not([data-fetching])', { timeout: 30000 });
};

// The place lit now, whether it looks lit (its outline) and whether it stands in the
// window below the top bar; only one place is lit.
const litPlace = (page) =>
  page.evaluate(() => {
    const rows = [...document.querySelectorAll('.review-row[data-place-current="true"]')];
    if (rows.length !== 1) return { lit: rows.length };
    const row = rows[0];
    const box = row.getBoundingClientRect();
    const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    return {
      place: `${row.dataset.path}:${row.dataset.line}`,
      outlined: getComputedStyle(row).outlineStyle === "solid",
      in_view: box.top >= edge - 1 && box.bottom <= window.innerHeight + 1,
    };
  });

// Which parts show and how wide, as the reader sees them; and whether the title bar's
// controls (its switch too) stand whole inside the window and inside the bar, none
// over another.
const shown = (page) =>
  page.evaluate(() => {
    const visible = (node) => node !== null && node.getClientRects().length > 0 && getComputedStyle(node).visibility !== "hidden";
    const code = document.querySelector(".review").getBoundingClientRect();
    const panel = document.querySelector("#conversations");
    const width = document.documentElement.clientWidth;
    const beside = visible(panel) && panel.getBoundingClientRect().left > 0 ? panel.getBoundingClientRect().left : width;
    const bar = document.querySelector(".top-bar").getBoundingClientRect();
    const parts = [...document.querySelectorAll(".top-bar > :not(.focus-switch):not(.top-dock), .top-bar .focus-choice, .top-bar .float-dock > *")]
      .filter(visible)
      .map((node) => node.getBoundingClientRect());
    const inside = parts.every((box) => box.left >= -0.5 && box.right <= width + 0.5 && box.top >= bar.top - 0.5 && box.bottom <= bar.bottom + 0.5);
    const apart = parts.every((a, i) => parts.every((b, j) => j <= i || a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5));
    return {
      document: visible(document.querySelector("#page .page-content")),
      page_list: visible(document.querySelector(".nav-slot")) && document.querySelector(".nav-slot").getBoundingClientRect().right > 0,
      conversation: visible(panel),
      // The code reaches across what the window leaves it (beside the panel, when shown).
      code_across: code.left <= 40 && code.right >= beside - 40,
      bar_fits: inside && apart,
    };
  });

try {
  {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    const page = await context.newPage();
    await open(page);
    for (const [path, line, words] of [["src/long.txt", 80, "Why eighty?"], ["notes.md", 1, "A title?"], ["src/app.txt", 10, "Why ten?"]]) {
      const count = await page.$$eval(".review-thread", (nodes) => nodes.length);
      await page.click(`.review-row[data-path="${path}"][data-side="new"][data-line="${line}"] .review-line-number`);
      await page.fill(".review-comment-text", words);
      await page.click(".review-comment-send");
      await page.waitForFunction((before) => document.querySelectorAll(".review-thread").length > before, count, { timeout: 30000 });
    }
    // The agent answers about the eightieth line naming two more lines, neither with a
    // thread of its own: N and P step to them too.
    const eighty = (await rpc(page, "comment.list", { document: book })).find((thread) => thread.body === "Why eighty?");
    const line = (path, number) => ({ file: `${repo}/${path}`, root: repo, anchor: { type: "source", start_line: number, end_line: number } });
    await rpc(page, "comment.reply", {
      comment: eighty.id,
      author: "agent",
      body: "It follows [1] and ends at [2].",
      refs: [{ n: 1, ...line("src/app.txt", 12) }, { n: 2, ...line("src/long.txt", 90) }],
    });
    await context.close();
  }
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await open(page);
    await seen.step(`places_${width}`, async () => {
      await page.locator(".review-branch").click();
      await page.evaluate(() => document.activeElement?.blur());
      const walked = [];
      // The review is drawn once more with the agent's reply; a review that never takes
      // in the lines its messages name shows in the walk below.
      await page.waitForSelector('.review-row[data-place-named="true"][data-line="90"]', { state: "attached", timeout: 30000 }).catch(() => undefined);
      for (const key of ["KeyN", "KeyN", "KeyN", "KeyN", "KeyN", "KeyP"]) {
        await page.keyboard.press(key);
        // The place comes into view by a smooth scroll or at once: read once it stands.
        await page.waitForFunction(() => {
          const row = document.querySelector('.review-row[data-place-current="true"]');
          if (row === null) return false;
          const box = row.getBoundingClientRect();
          return box.top >= document.querySelector(".top-bar").getBoundingClientRect().bottom - 1 && box.bottom <= window.innerHeight + 1;
        }, null, { timeout: 30000 }).catch(() => undefined);
        walked.push(await litPlace(page));
        // The pictures change the theme, which draws the page and its review anew: the
        // step after them goes on from the place reached.
        if (walked.length === 4) await screenshotBothThemes(page, join(shots, `review-place-${width}`));
      }
      return walked;
    });
    await seen.step(`focus_${width}`, async () => {
      await page.waitForSelector(".focus-switch:not([hidden])", { timeout: 30000 });
      if (width >= 900 && (await page.isHidden("#conversations"))) await page.click(".zc-toggle");
      const views = {};
      for (const [key, name] of [["Digit3", "code"], ["Digit2", "conversation"], ["Digit1", "all"]]) {
        await page.keyboard.press(`Control+Meta+${key}`);
        await page.waitForFunction((name) => (document.documentElement.dataset.focus ?? "all") === name, name, { timeout: 30000 });
        views[name] = await shown(page);
        await screenshotBothThemes(page, join(shots, `review-focus-${name}-${width}`));
      }
      return views;
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
