// A branch review's comment kept for the review and taken back, in a browser against a
// running zenip server and a real repository, at 1400, 900 and 390 px: lines chosen,
// "Add to review" keeps the comment waiting for Send above the submit bar (on its lines,
// not sent), Discard asks first, Cancel keeps it, and Discard takes it back: gone from
// the list, from its lines and from the server. The composer says which of its buttons
// reaches the agent now; Send sends what waits, and the review's conversation is named
// by its name on the bar and the page, the sent comment by its words on its lines.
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

    let kept;
    await seen.step(`kept_${width}`, async () => {
      await page.click(`${row(10)} .review-line-number`);
      await page.fill(".review-comment-text", body);
      // The two buttons say which reaches the agent now and which waits for Send.
      const composer = await page.$eval(".review-composer", (node) => ({
        now: [node.querySelector(".review-comment-send").textContent, node.querySelector(".review-comment-send").title],
        later: [node.querySelector(".review-comment-later").textContent, node.querySelector(".review-comment-later").title],
        choice: node.querySelector(".review-comment-choice")?.textContent ?? null,
      }));
      await page.click(".review-comment-later");
      await page.waitForSelector(`${item} >> text=${body}`, { timeout: 30000 });
      await page.$eval(item, (node) => node.scrollIntoView({ block: "center" }));
      await page.screenshot({ path: join(shots, `review-waiting-${width}.png`) });
      const box = await page.$eval(item, (node) => node.getBoundingClientRect().toJSON());
      const threads = await stored(page, body);
      kept = threads[0]?.id;
      return {
        head: await page.textContent(".review-waiting-head"),
        lines: await page.textContent(`${item} .review-waiting-lines`),
        line: await page.textContent(`${item} .review-waiting-line`),
        status: threads.map((thread) => thread.status),
        on_the_diff: (await page.$$(`.review-thread[data-comment="${kept}"]`)).length,
        fits: box.left >= 0 && box.right <= width + 0.5,
        composer,
        send: await page.textContent(".review-submit"),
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
      await page.waitForSelector(`.review-thread[data-comment="${kept}"]`, { state: "detached", timeout: 30000 });
      return { asked, waiting: (await page.$$(".review-waiting")).length, stored: (await stored(page, body)).length };
    });

    // Sent with Send: the bar and the page's Conversation name the review's conversation
    // by its name, the lines' badge says the sent message's words, none by an id.
    await seen.step(`sent_${width}`, async () => {
      const sent = `Send this at ${width}`;
      await page.click(`${row(12)} .review-line-number`);
      await page.fill(".review-comment-text", sent);
      await page.click(".review-comment-later");
      await page.waitForSelector(`${item} >> text=${sent}`, { timeout: 30000 });
      await page.click(".review-submit");
      await page.waitForFunction(() => /^Sent in /.test(document.querySelector(".review-submit-status")?.textContent ?? ""), null, { timeout: 30000 });
      const conversation = (await rpc(page, "document.get", { target: book })).comments.find((thread) =>
        [thread, ...(thread.replies ?? [])].some((message) => message.body?.includes(sent)),
      );
      // Its name as the conversation panel gives it: its title, else its first words.
      const words = conversation.body.replace(/\s+/g, " ").trim();
      const name = conversation.title || (words.length > 60 ? `${words.slice(0, 60)}…` : words);
      // The badge of the message sent now: earlier widths sent theirs on the same line.
      const message = [conversation, ...(conversation.replies ?? [])].find((each) => each.body?.includes(sent));
      const which = message.id === conversation.id ? ":not([data-message])" : `[data-message="${message.id}"]`;
      const badge = `.review-row[data-line="12"] .review-thread[data-comment="${conversation.id}"]${which}`;
      await page.waitForSelector(badge, { timeout: 30000 });
      const property = '.page-properties .property[data-name="Conversation"] dd';
      await page.waitForFunction((selector) => document.querySelector(selector)?.textContent === document.querySelector(".review-submit-status")?.textContent.replace(/^Sent in /, ""), property, { timeout: 30000 });
      const said = await page.textContent(".review-submit-status");
      return {
        said: said === `Sent in ${name}`,
        badge: (await page.textContent(badge)) === sent,
        property: (await page.textContent(property)) === name,
        property_leads_to: (await page.getAttribute(`${property} a`, "href")) === `/d/${book}/c/${conversation.id}`,
        ids_shown: [said, await page.textContent(badge), await page.textContent(property)].filter((text) => /\bc\d+\b/.test(text)),
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
