// The peek opened from a message's chip for lines 5–8 of a file, in a browser against a
// running zenip server, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: it opens
// with its × in reach (`document.elementFromPoint` finds it, not the top bar) and the
// lines marked in view, the conversation's newest message still in reach beside or
// below it; and after a reload the peek comes back with the same four lines lit.
// Usage: node peek_lines_kept.mjs <web folder> <server url> <book id> <thread> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, rpc, stepInEachWindow, until } from "./browser.mjs";
import { drawn, inReach } from "./reach.mjs";

const [webFolder, url, book, thread, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// What the peek shows at rest: the lines lit, whether they stand inside the panel and
// the window, and what shows at the × and at the newest message.
const peekSeen = (page) =>
  page.evaluate(() => {
    const panel = document.querySelector(".peek-panel").getBoundingClientRect();
    const marked = [...document.querySelectorAll(".peek-panel .peek-line-marked")];
    const first = marked[0]?.getBoundingClientRect();
    const last = marked.at(-1)?.getBoundingClientRect();
    const close = document.querySelector(".peek-close").getBoundingClientRect();
    const atClose = document.elementFromPoint(close.left + close.width / 2, close.top + close.height / 2);
    const messages = [...document.querySelectorAll("#conversations .zc-thread.zc-open .zc-message[data-message]")];
    const newest = messages.at(-1);
    // The part of the newest message the panel shows below the open conversation's heading
    // (stuck at its top), inside the window, and what stands at its middle.
    const box = newest?.getBoundingClientRect();
    const heading = document.querySelector("#conversations .zc-thread.zc-open > .zc-heading")?.getBoundingClientRect();
    const shownTop = Math.max(box?.top ?? 0, heading?.bottom ?? 0);
    const shownBottom = Math.min(box?.bottom ?? 0, innerHeight, document.getElementById("conversations").getBoundingClientRect().bottom);
    const atNewest = box === undefined || shownBottom - shownTop < 4 ? null : document.elementFromPoint(box.left + Math.min(box.width / 2, 40), (shownTop + shownBottom) / 2);
    return {
      lit: marked.map((node) => Number(node.dataset.line)),
      lines_in_view: first !== undefined && first.top >= Math.max(panel.top, 0) && last.bottom <= Math.min(panel.bottom, innerHeight),
      close: atClose?.closest(".peek-close") ? "in reach" : `under ${atClose?.closest("header")?.className ?? atClose?.className ?? "nothing"}`,
      newest_message: newest !== undefined && newest.contains(atNewest) ? "in reach" : atNewest === null ? "out of view" : `under ${atNewest.className}`,
    };
  });

await stepInEachWindow(browser, seen, "peek", async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/${thread}`);
    const chip = `#conversations .zc-thread.zc-open[data-thread="${thread}"] .zc-file-ref`;
    await page.waitForSelector(chip, { timeout: 30000 });
    await drawn(page);
    if (!(await inReach(page, chip))) await page.evaluate((chip) => document.querySelector(chip).scrollIntoView({ block: "nearest" }), chip);
    await page.click(chip);
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-line-marked", { timeout: 30000 });
    await drawn(page);
    await page.screenshot({ path: join(shots, `peek-lines-${width}x${height}.png`) });
    const opened = await peekSeen(page);
    // The reading place holds the peek before the reload.
    let reading;
    await until(
      async () => {
        reading = (await rpc(page, "document.get", { target: book })).reading;
        return reading?.peek?.comment === thread;
      },
      () => `the peek in the reading place (the server holds ${JSON.stringify(reading)})`,
      { every: 50 },
    );
    await page.reload();
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-line-marked", { timeout: 30000 });
    await drawn(page);
    const { lit } = await peekSeen(page);
    return { opened, reloaded: { lit } };
  } finally {
    await context.close();
  }
});
