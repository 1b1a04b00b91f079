// A message's chip for lines of a file, in a browser against a running zenip server, at
// 1400, 900 and 390 px: the chip names the lines, and pressing it opens the file in the
// peek at those lines, marked and in view.
// Usage: node file_lines.mjs <web folder> <server url> <book id> <thread>
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, thread] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 700 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/${thread}`);
    await ready(page, "index");
    await seen.step(`lines_${width}`, async () => {
      const chip = `.zc-thread[data-thread="${thread}"] .zc-file-ref`;
      await page.waitForSelector(chip, { timeout: 30000 });
      const label = await page.textContent(chip);
      await page.click(chip);
      await page.waitForSelector(".peek-panel:not([hidden]) .peek-line-marked", { timeout: 30000 });
      return {
        label,
        ...(await page.evaluate(() => {
          const marked = [...document.querySelectorAll(".peek-panel .peek-line-marked")];
          const box = marked[0].getBoundingClientRect();
          const panel = document.querySelector(".peek-panel").getBoundingClientRect();
          return {
            marked: marked.map((node) => `${node.dataset.line}: ${node.textContent}`),
            in_view: box.top >= Math.max(panel.top, 0) && box.bottom <= Math.min(panel.bottom, window.innerHeight),
            lit: marked.every((node) => getComputedStyle(node).backgroundColor !== getComputedStyle(node.parentElement).backgroundColor),
            whole_text: document.querySelector(".peek-panel .peek-text").textContent.split("\n").length,
          };
        })),
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
