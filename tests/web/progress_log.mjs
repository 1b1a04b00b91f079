// The log of a long run read in the browser at 1400, 900 and 390 px: "Show log" opens
// at its last lines, and "Earlier lines" pages back a window at a time to the first
// line, the lines in order, none twice, none left out, the line read before each page
// back still at the top of the log; "Show log at line" of a failure opens around it,
// and "Later lines" pages on to the end as "Earlier lines" pages back to the start. Prints what each width saw.
// Usage:
//   node progress_log.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const panel = '.progress-run[data-run="long"]';
const broken = '.progress-run[data-run="broken"]';
const numbers = (page, run = panel) => page.$$eval(`${run} .progress-log-line`, (nodes) => nodes.map((node) => Number(node.dataset.n)));

// Clicks one of the log's buttons until it goes, noting the first or last line shown after each.
async function pageAll(page, run, button, end) {
  const shown = [];
  const control = page.locator(`${run} ${button}`);
  while ((await control.isVisible()) && shown.length <= 10) {
    const before = await numbers(page, run);
    await control.click();
    await page.waitForFunction(
      ([run, count]) => document.querySelectorAll(`${run} .progress-log-line`).length > count,
      [run, before.length],
      { timeout: 30000 },
    );
    const after = await numbers(page, run);
    shown.push(end === "first" ? after[0] : after.at(-1));
  }
  return shown;
}

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`paged_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/runs`, width);
      try {
        await page.click(`${panel}[data-state="passed"] .progress-header .progress-show-log`);
        await page.waitForSelector(`${panel} .progress-log .progress-log-line`, { timeout: 30000 });
        const opened = await numbers(page);
        const pages = [];
        // The line at the top of the log's view, before and after each page back.
        const topLine = () =>
          page.$eval(`${panel} .progress-log`, (log) => {
            const top = log.getBoundingClientRect().top;
            return Number([...log.querySelectorAll(".progress-log-line")].find((line) => line.getBoundingClientRect().bottom > top + 1)?.dataset.n);
          });
        let kept = true;
        const earlier = page.locator(`${panel} .progress-log-earlier`);
        // Each click adds the window before the first line shown, until none is left.
        while (await earlier.isVisible()) {
          const first = (await numbers(page))[0];
          const reading = await topLine();
          await earlier.click();
          await page.waitForFunction(
            ([selector, first]) => Number(document.querySelector(`${selector} .progress-log-line`)?.dataset.n) < first || document.querySelector(`${selector} .progress-log-earlier`)?.hidden,
            [panel, first],
            { timeout: 30000 },
          );
          pages.push((await numbers(page))[0]);
          kept = kept && (await topLine()) === reading;
          if (pages.length > 10) break;
        }
        const all = await numbers(page);
        await page.click(`${broken} .progress-failure summary`);
        await page.click(`${broken} .progress-failure .progress-show-log`);
        await page.waitForSelector(`${broken} .progress-log .progress-log-line`, { timeout: 30000 });
        const around = await numbers(page, broken);
        const later = await pageAll(page, broken, ".progress-log-later", "last");
        const before = await pageAll(page, broken, ".progress-log-earlier", "first");
        const whole = await numbers(page, broken);
        const texts = await page.$$eval(`${panel} .progress-log-line`, (nodes) => nodes.every((node) => node.textContent === `${node.dataset.n}  ${node.dataset.n}`));
        await page.screenshot({ path: join(shots, `progress-log-${width}.png`) });
        return {
          opened: [opened[0], opened.at(-1)],
          pages,
          kept,
          lines: all.length,
          in_order: all.every((n, at) => n === at + 1),
          texts,
          later: await page.locator(`${panel} .progress-log-later`).isVisible(),
          around: { opened: [around[0], around.at(-1)], later, earlier: before, lines: whole.length, in_order: whole.every((n, at) => n === at + 1) },
        };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
