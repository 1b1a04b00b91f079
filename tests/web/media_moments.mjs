// A comment on a moment of a page's recording, in a browser against a running zenip
// server, at 1400, 900 and 390 px: the page plays the audio block; once the human has
// moved the player on, "Comment at …" starts a conversation on that moment; the thread
// shows the moment, and a click on it plays the recording from there.
// Usage: node media_moments.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, rpc } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const player = ".block-audio audio";

try {
  for (const [at, width] of [[1.5, 1400], [2.3, 900], [0.7, 390]]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/listen`, width);
    await page.waitForFunction((selector) => (document.querySelector(selector)?.readyState ?? 0) >= 1, player, { timeout: 30000 });
    const label = `0:0${Math.floor(at)}`;

    await seen.step(`commented_${width}`, async () => {
      // At the narrow width the open conversations cover the page: the human closes them.
      if (width === 390 && (await page.isVisible(".zc-close"))) await page.click(".zc-close");
      // The human moves the player on, as its slider does.
      await page.$eval(player, (node, at) => (node.currentTime = at), at);
      const button = ".zc-moment-comment:not([hidden])";
      await page.waitForSelector(`${button}:text("Comment at ${label}")`, { timeout: 30000 });
      await page.click(button);
      const heading = await page.textContent(".zc-new-thread h3");
      await page.fill(".zc-new-thread textarea", `What is said at ${label}?`);
      await page.click('button:text("Start the conversation")');
      await page.waitForSelector(`.zc-thread .zc-moment:text("▶ ${label}")`, { timeout: 30000 });
      const stored = (await rpc(page, "document.get", { target: book })).comments.find((thread) => thread.body === `What is said at ${label}?`);
      await page.screenshot({ path: join(shots, `media-moment-${width}.png`) });
      const box = await page.$eval(".zc-thread .zc-moment", (node) => node.closest(".zc-thread").getBoundingClientRect().toJSON());
      const chip = await page.textContent(".zc-thread.zc-open .zc-ref");
      return { mentions_the_moment: heading.includes(label), anchor: stored?.refs?.[0]?.anchor, chip: chip?.includes(`the moment ${label}`), fits: box.left >= 0 && box.right <= width + 0.5 };
    });

    await seen.step(`played_${width}`, async () => {
      await page.$eval(player, (node) => {
        node.pause();
        node.currentTime = 0;
      });
      await page.click(`.zc-thread .zc-moment:text("▶ ${label}")`);
      await page.waitForFunction(
        ([selector, at]) => {
          const node = document.querySelector(selector);
          return node !== null && !node.paused && node.currentTime >= at;
        },
        [player, at],
        { timeout: 30000 },
      );
      const from = await page.$eval(player, (node) => node.currentTime);
      return { playing: true, from_the_moment: from >= at && from < at + 1.5 };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
