// GitHub in a browser against a running zenip server and the gh stand-in: a page's
// pull request card ("checking…" until `github.pull` answers, then the card with its
// failing check first), the cards of the pull requests a page's properties name, and on a pull request review a message sent to the pending
// GitHub review after its preview (with the lines GitHub will quote), listed, and taken back;
// then a comment written on lines of the diff straight for the pending review: previewed,
// refused while gh fails (the text kept), sent (the stand-in's log shows the mutation),
// listed and taken back (the log shows the deletion); and the composer's switches, a
// change sent as a diff and as an answer in the GitHub thread on its lines.
// A message's `pr` block is drawn as the card at 1400, 900 and 390 px.
// Usage: node github.mjs <web folder> <server url> <book id> <review page> <gh state folder>
//   <thread whose message holds a pr block> <screenshot folder>
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, review, ghState, pullThread, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
// The arguments named `names` of the stand-in's calls whose argv holds `what`, sorted.
const ghCalls = (what, names) =>
  readFileSync(join(ghState, "gh.log"), "utf8")
    .split("\n")
    .filter((line) => line.includes(what))
    .map((line) => line.split("\t").filter((arg) => names.some((name) => arg.startsWith(`${name}=`))).sort());
const row = (line) => `.review-file[data-path="src/app.txt"] .review-row[data-side="new"][data-line="${line}"] .review-line-number`;

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}/p/pulls`);
  await ready(page, "pulls");

  await seen.step("card", async () => {
    await page.waitForSelector('.pull-block[data-state="approved"]', { timeout: 30000 });
    return {
      title: await page.textContent(".pull-block .pull-link"),
      state: await page.textContent(".pull-block .pull-state"),
      checks: await page.$$eval(".pull-block .pull-check", (nodes) => nodes.map((node) => node.dataset.check)),
      ask: await page.$$eval(".pull-block .pull-ask", (nodes) => nodes.length),
    };
  });

  await seen.step("page_pulls", async () => {
    await page.goto(`${url}/d/${book}/p/named`);
    await ready(page, "named");
    await page.waitForSelector('.page-pulls .pull-block[data-state="approved"]', { timeout: 30000 });
    return page.$$eval(".page-pull-item", (items) =>
      items.map((item) => `${item.querySelector(".page-pull-label").textContent} = ${item.querySelector(".pull-link").textContent}`),
    );
  });

  // A `pr` block in a message is drawn as the card, at every width, not as its code.
  const inMessage = `.zc-thread[data-thread="${pullThread}"] .zc-message`;
  for (const width of [1400, 900, 390]) {
    await seen.step(`pull_in_a_message_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await page.goto(`${url}/d/${book}/c/${pullThread}`);
      await page.waitForSelector(`${inMessage} .zc-live-block .pull-block[data-state="approved"]`, { timeout: 30000 });
      const card = `${inMessage} .zc-live-block .pull-block`;
      await page.locator(card).scrollIntoViewIfNeeded();
      await screenshotBothThemes(page, join(shots, `github-message-pull-${width}`));
      return page.evaluate(
        ([card, message]) => {
          const box = document.querySelector(card).getBoundingClientRect();
          return {
            title: document.querySelector(`${card} .pull-link`).textContent,
            state: document.querySelector(`${card} .pull-state`).textContent,
            code_shown: document.querySelectorAll(`${message} pre code.language-pr`).length,
            inside: box.width > 0 && box.left >= 0 && box.right <= document.documentElement.clientWidth,
          };
        },
        [card, inMessage],
      );
    });
  }
  await page.setViewportSize({ width: 1280, height: 900 });

  await page.goto(`${url}/d/${book}/p/${review}`);
  await ready(page, review);
  await page.waitForSelector(".github-pending .github-send", { timeout: 30000 });

  await seen.step("previewed", async () => {
    await page.click(".github-send");
    await page.fill(".github-body", "Rename ten, @someone: ![shot](a.png)");
    await page.click(".github-preview-button");
    await page.waitForSelector(".github-markdown", { timeout: 30000 });
    return page.textContent(".github-markdown");
  });

  await seen.step("excerpts", async () => {
    await page.fill(".github-body", "See [1].");
    await page.click(".github-preview-button");
    await page.waitForSelector(".github-excerpt", { timeout: 30000 });
    return page.$$eval(".github-excerpt pre", (nodes) => nodes.map((node) => node.textContent));
  });

  await seen.step("sent", async () => {
    await page.click(".github-send-button");
    await page.waitForSelector(".github-draft", { timeout: 30000 });
    return page.$$eval(".github-draft a", (nodes) => nodes.map((node) => node.textContent));
  });

  await seen.step("taken_back", async () => {
    await page.click(".github-take-back");
    await page.waitForFunction(() => document.querySelector(".github-draft") === null && document.querySelector(".github-send") !== null, null, {
      timeout: 30000,
    });
    return page.$$eval(".github-message", (nodes) => nodes.length);
  });

  await seen.step("lines_previewed", async () => {
    await page.click(row(12));
    await page.click(row(13), { modifiers: ["Shift"] });
    await page.fill(".review-composer .review-comment-text", "Keep [1].");
    await page.click(".review-composer .github-comment-preview");
    await page.waitForSelector(".review-composer .github-markdown", { timeout: 30000 });
    return {
      markdown: await page.textContent(".review-composer .github-markdown"),
      excerpts: await page.$$eval(".review-composer .github-excerpt pre", (nodes) => nodes.map((node) => node.textContent)),
    };
  });

  await seen.step("lines_refused", async () => {
    writeFileSync(join(ghState, "exit"), "1");
    try {
      await page.click(".review-composer .github-comment-send");
      await page.waitForSelector(".review-composer .review-error", { timeout: 30000 });
    } finally {
      rmSync(join(ghState, "exit"));
    }
    const error = await page.textContent(".review-composer .review-error");
    // The review is drawn again (Mark read): the composer comes back with its text.
    await page.$eval(".review-header", (node) => node.setAttribute("data-before", ""));
    await page.click('.review-step[data-step="read"]');
    await page.waitForFunction(() => document.querySelector(".review-header[data-before]") === null, null, { timeout: 30000 });
    return {
      error,
      kept: await page.inputValue(".review-composer .review-comment-text"),
      drafts: await page.$$eval(".github-draft", (nodes) => nodes.length),
    };
  });

  await seen.step("lines_sent", async () => {
    await page.click(".review-composer .github-comment-send");
    // A refresh the server's events cause may draw the composer once more before the answer closes it.
    await page.waitForFunction(() => document.querySelector(".github-draft") !== null && document.querySelector(".review-composer") === null, null, {
      timeout: 30000,
    });
    const sent = ghCalls("addPullRequestReviewThread(", ["body", "line", "side", "startLine", "startSide"]);
    return {
      drafts: await page.$$eval(".github-draft a", (nodes) => nodes.map((node) => node.textContent)),
      mutation: sent[sent.length - 1],
    };
  });

  await seen.step("lines_taken_back", async () => {
    await page.click('.github-draft[data-message="r2"] .github-take-back');
    await page.waitForFunction(() => document.querySelector(".github-draft") === null, null, { timeout: 30000 });
    return {
      drafts: await page.$$eval(".github-draft", (nodes) => nodes.length),
      deleted: ghCalls("deletePullRequestReviewComment", ["comment"]).flat(),
    };
  });

  // The composer's two switches: "As a diff" writes a change on the chosen lines as a
  // diff where it would be a suggestion, and "Answer in … thread" (offered while a
  // GitHub thread stands on the lines) answers inside that thread.
  await seen.step("lines_as_diff_in_a_thread", async () => {
    await page.click(row(12));
    await page.click(row(13), { modifiers: ["Shift"] });
    await page.fill(".review-composer .review-comment-text", "Keep.");
    await page.click(".review-composer .github-comment-send");
    await page.waitForFunction(() => document.querySelector(".github-draft") !== null && document.querySelector(".review-composer") === null, null, {
      timeout: 30000,
    });
    // The stand-in puts every thread on line 10.
    await page.waitForSelector('.github-thread[data-thread="PRRT_3"]', { timeout: 30000 });
    await page.click(row(10));
    await page.click(row(11), { modifiers: ["Shift"] });
    await page.fill(".review-composer .review-comment-text", "```txt diff source=src/app.txt:10-11\n-line ten\n+line 10\n line 11\n```");
    const previewed = async () => {
      await page.$eval(".review-composer .github-comment-shown", (node) => node.replaceChildren());
      await page.click(".review-composer .github-comment-preview");
      await page.waitForSelector(".review-composer .github-markdown", { timeout: 30000 });
      const markdown = await page.textContent(".review-composer .github-markdown");
      return markdown.includes("```suggestion") ? "suggestion" : markdown.includes("```diff") ? "diff" : markdown;
    };
    const before = await previewed();
    await page.check(".review-composer .github-comment-as-diff");
    const asDiff = await previewed();
    const label = await page.textContent(".review-composer label:has(.github-comment-in-thread)");
    await page.check(".review-composer .github-comment-in-thread");
    // The review drawn again while the human writes (a conversation begun on the page)
    // keeps the switches as set and the preview shown.
    await page.$eval(".review-composer", (node) => (node.dataset.before = "yes"));
    await rpc(page, "comment.add", { document: book, page: "pulls", body: "Elsewhere on the page.", author: "agent" });
    await page.waitForSelector(".review-composer:not([data-before])", { timeout: 30000 });
    const kept = await page.evaluate(() => ({
      as_diff: document.querySelector(".review-composer .github-comment-as-diff").checked,
      in_thread: document.querySelector(".review-composer .github-comment-in-thread").checked,
      preview: document.querySelector(".review-composer .github-markdown") !== null,
    }));
    await page.click(".review-composer .github-comment-send");
    await page.waitForFunction(() => document.querySelectorAll(".github-draft").length === 2, null, { timeout: 30000 });
    const answered = ghCalls("addPullRequestReviewThreadReply(", ["thread"]);
    const body = ghCalls("addPullRequestReviewThreadReply(", ["body"]);
    return { before, asDiff, label: label.trim(), kept, thread: answered[answered.length - 1], diff: body[body.length - 1][0].includes("```diff") };
  });
} finally {
  await browser.close();
  seen.print();
}
