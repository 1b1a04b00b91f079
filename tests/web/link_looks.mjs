// How a page's links look, at 1400, 900 and 390 px: each link's colour, line and title
// beside a good link's, and the room between a chip and the full stop after it. Prints
// what each step saw. Usage: node link_looks.mjs <web folder> <server url> <book id>
//   <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt, ready, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    await ready(page, "index");
    await seen.step(`links_${width}`, async () => {
      await page.waitForSelector('#page .page-content a[href*="gone"][data-broken]', { timeout: 30000 });
      await page.waitForSelector('#page a.link-chip[data-chip="ready"]', { timeout: 30000 });
      const result = await page.evaluate(() => {
        const content = document.querySelector("#page .page-content");
        const good = content.querySelector('a[href$="guide/setup"]');
        const look = (node) => {
          const style = getComputedStyle(node);
          return [style.color, style.textDecorationLine, style.textDecorationStyle].join(" ");
        };
        const describe = (node) => ({
          broken: node.dataset.broken !== undefined,
          title: node.title,
          looks_like_the_text_links: look(node) === look(good),
        });
        const chip = content.querySelector("a.link-chip");
        const after = chip.nextSibling;
        const stop = document.createRange();
        stop.setStart(after, 0);
        stop.setEnd(after, 1);
        // From the end of the chip's words to the stop: the chip's own end padding shows
        // as a space before the stop when it is more than a hair.
        const words = document.createRange();
        words.selectNodeContents(chip);
        const gap = stop.getBoundingClientRect().left - words.getBoundingClientRect().right;
        return {
          good: describe(good),
          page: describe(content.querySelector('a[href*="gone"]')),
          file: describe(content.querySelector('a[href*="none.txt"]')),
          chip: {
            text: chip.textContent,
            stop_hugs_it: gap >= 0 && gap <= 2,
            stop_outside_chip: stop.getBoundingClientRect().left >= chip.getBoundingClientRect().right - 0.5,
          },
        };
      });
      await screenshotBothThemes(page, join(shots, `link_looks-${width}`));
      return result;
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
