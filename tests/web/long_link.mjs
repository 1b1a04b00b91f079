// A long bare link of a message as a chip, at 1400, 900 and 390 px: the chip wraps
// inside the message's text column and nothing scrolls sideways. The link names a
// pull request the stand-in gh does not know, so its chip keeps the address as its
// text. Screenshots go to the folder given.
// Usage: node long_link.mjs <web folder> <server url> <book id> <link> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt, rpc } from "./browser.mjs";

const [webFolder, url, book, link, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// How the chip under `column` lies: each of its line boxes inside the column's box, and
// neither the column nor the window wider than its room.
const measured = (page, column) =>
  page.$eval(column, (node) => {
    const chip = node.querySelector('a.link-chip[data-chip="error"]');
    const box = node.getBoundingClientRect();
    const lines = [...chip.getClientRects()];
    return {
      text_is_the_address: chip.textContent.startsWith("https://github.com/o/r/pull/404/files/"),
      lines: lines.length > 1 ? "several" : "one",
      inside: lines.every((line) => line.left >= box.left - 0.5 && line.right <= box.right + 0.5),
      column_overflows: node.scrollWidth > node.clientWidth + 1,
      window_overflows: document.documentElement.scrollWidth > window.innerWidth,
    };
  });

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    await seen.step(`chip_${width}`, async () => {
      const thread = await rpc(page, "comment.add", { document: book, body: `See ${link} for it`, author: "user", page: "index" });
      await page.goto(`${url}/d/${book}/c/${thread.id}`);
      const text = `.zc-thread[data-thread="${thread.id}"] .zc-text`;
      await page.waitForSelector(`${text} a.link-chip[data-chip="error"]`, { timeout: 30000 });
      const shape = await measured(page, text);
      await page.screenshot({ path: join(shots, `long-link-message-${width}.png`) });
      return shape;
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
