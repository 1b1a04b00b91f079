// Conversations whose block went away, in a browser against a running zenip server, at
// 1400, 900 and 390 px. Two conversations on a page: one on words of the second
// paragraph, one on the third paragraph as a whole. The page's file then loses the
// second paragraph and gains two before the third, so the keys shift: the first
// conversation's place is gone, and the thread (still listed) says what it was about
// instead of marking the paragraph that now bears its key; the second's mark follows its
// paragraph to where it went. A third conversation, on the first paragraph as a whole,
// stays on it when the agent rewrites that paragraph in place: its key is still there.
// Usage: node gone_places.mjs <web folder> <server url> <book id> <page file> <screenshot folder>
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, drawnAfterChange, eventCursor, launch, openAt, ready, rpc, traceChannel } from "./browser.mjs";

const [webFolder, url, book, file, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const markedBlocks = (page, thread) =>
  page.$$eval(`[data-block]`, (nodes, thread) =>
    nodes
      .filter((node) => node.querySelector(`[data-thread="${thread}"]`) !== null || (node.dataset.threads ?? "").split(" ").includes(thread))
      .map((node) => node.textContent.trim()),
    thread,
  );

try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await traceChannel(context);
  const page = await context.newPage();
  await page.goto(`${url}/d/${book}/p/moves`);
  await ready(page, "moves");
  const view = await rpc(page, "page.get", { document: book, page: "moves" });
  const keyOf = (start) => view.blocks.find((block) => block.text.startsWith(start))?.key;
  const words = (await rpc(page, "comment.add", {
    document: book, page: "moves", body: "Why does it go?", author: "user",
    anchor: { type: "block", block: keyOf("The second"), quote: "second paragraph goes" },
  })).id;
  const whole = (await rpc(page, "comment.add", {
    document: book, page: "moves", body: "Is this one right?", author: "user",
    anchor: { type: "block", block: keyOf("The third") },
  })).id;
  const kept = (await rpc(page, "comment.add", {
    document: book, page: "moves", body: "Say when it stays.", author: "user",
    anchor: { type: "block", block: keyOf("First") },
  })).id;

  await seen.step("before", async () => {
    await page.waitForSelector(`mark.zc-mark[data-thread="${words}"]`, { timeout: 30000 });
    await page.waitForSelector(`.zc-badge[data-thread="${whole}"]`, { timeout: 30000 });
    await page.waitForSelector(`.zc-badge[data-thread="${kept}"]`, { timeout: 30000 });
    return { words: await markedBlocks(page, words), whole: await markedBlocks(page, whole), kept: await markedBlocks(page, kept) };
  });

  const since = await eventCursor(page);
  writeFileSync(file, "# Moves\n\nFirst paragraph, rewritten in place.\n\nA new paragraph.\n\nAnother new one.\n\nThe third paragraph moves down.\n");
  await drawnAfterChange(page, since);
  await context.close();

  for (const width of [1400, 900, 390]) {
    const { context, page: shown } = await openAt(browser, `${url}/d/${book}/p/moves`, width);
    await seen.step(`after_${width}`, async () => {
      await shown.waitForSelector(`.zc-badge[data-thread="${whole}"]`, { timeout: 30000 });
      await shown.click(".zc-toggle");
      const gone = `.zc-thread[data-thread="${words}"] .zc-gone-place`;
      await shown.waitForSelector(gone, { timeout: 30000 });
      const box = await shown.$eval(`.zc-thread[data-thread="${words}"]`, (node) => node.getBoundingClientRect().toJSON());
      await shown.screenshot({ path: join(shots, `gone-place-${width}.png`) });
      return {
        listed: await shown.$$eval(".zc-thread", (nodes) => nodes.map((node) => node.dataset.thread)),
        gone: await shown.textContent(gone),
        words: await markedBlocks(shown, words),
        whole: await markedBlocks(shown, whole),
        whole_gone: (await shown.$$(`.zc-thread[data-thread="${whole}"] .zc-gone-place`)).length,
        kept: await markedBlocks(shown, kept),
        kept_gone: (await shown.$$(`.zc-thread[data-thread="${kept}"] .zc-gone-place`)).length,
        fits: box.left >= 0 && box.right <= width + 0.5,
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
