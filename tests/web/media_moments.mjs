// A comment on a moment of a page's recording, in a browser against a running zenip
// server, at 1400, 900 and 390 px: the page plays the audio block; once the human has
// moved the player on, "Comment at …" starts a conversation on that moment; the thread
// shows the moment, and a click on it plays the recording from there. The agent answers
// with a reference to another moment: a click on its chip, or on its number in the
// reply's text, plays the recording from that moment.
// Usage: node media_moments.mjs <web folder> <server url> <book id> <screenshot folder> <zenip> <zenip home>
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, rpc } from "./browser.mjs";

const [webFolder, url, book, shots, zenip, home] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const player = ".block-audio audio";

// Stops the player at its start, then presses `target`: answers the moment the player
// next starts playing from, as its "playing" event finds it.
const playedFrom = async (page, target) => {
  await page.$eval(player, (node) => {
    node.pause();
    node.currentTime = 0;
    window.zenipPlayedFrom = undefined;
    node.addEventListener("playing", () => (window.zenipPlayedFrom = node.currentTime), { once: true });
  });
  await page.click(target);
  const from = await page.waitForFunction(() => window.zenipPlayedFrom, null, { timeout: 30000 });
  return Math.floor(await from.jsonValue());
};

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

    // The agent answers in the open thread, pointing at 0:04 of the recording.
    const thread = await page.$eval(".zc-thread.zc-open", (node) => node.dataset.thread);
    execFileSync(zenip, ["comment", "reply", thread, "Listen from [2].", "--block", "listen/2", "--time", "4"], {
      env: { ...process.env, ZENIP_HOME: home },
    });
    const reply = `.zc-thread.zc-open .zc-message[data-author="agent"]`;
    await page.waitForSelector(`${reply} .zc-ref`, { timeout: 30000 });

    await seen.step(`reply_chip_${width}`, async () => {
      const chip = (await page.textContent(`${reply} .zc-ref`)).replace(/\s+/g, " ").trim();
      const played_from = await playedFrom(page, `${reply} .zc-ref`);
      await page.screenshot({ path: join(shots, `media-moment-reply-${width}.png`) });
      return { chip, played_from };
    });

    await seen.step(`reply_number_${width}`, async () => ({ played_from: await playedFrom(page, `${reply} .zc-ref-link`) }));
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
