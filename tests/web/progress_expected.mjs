// A `progress` block of a run whose step knows only the count of its last run, in a
// browser against a running zenip server, at 1400×900, 1280×720, 1920×1080, 900 and
// 390 px: the count stands as an approximate total ("of about 4") until the step's own
// total comes, beside the command line the step runs; then the human stops the run.
// Screenshots of the block go to the folder given.
// Usage: node progress_expected.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const panel = '.progress-run[data-run="unit"]';

try {
  for (const [width, height] of [[1400, 900], [1280, 720], [1920, 1080], [900, 800], [390, 800]]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/runs`, width, { height });
    await seen.step(`estimated_${width}`, async () => {
      await page.waitForSelector(`${panel}[data-state="running"] .progress-counts`, { timeout: 30000 });
      await page.locator(panel).scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `progress_expected-${width}.png`) });
      return page.$eval(
        panel,
        (node, width) => {
          const command = node.querySelector(".progress-step .progress-command");
          const box = command?.getBoundingClientRect();
          const hit = box ? document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) : null;
          return {
            counts: node.querySelector(".progress-counts").textContent,
            meter: node.querySelector(".progress-step progress")?.getAttribute("max"),
            fits: node.getBoundingClientRect().right <= width + 0.5,
            command: command?.textContent ?? null,
            command_shown: box !== undefined && box.right <= node.getBoundingClientRect().right + 0.5 && hit === command,
          };
        },
        width,
      );
    });
    if (width === 390) {
      await seen.step("stopped", async () => {
        await page.click(`${panel} .progress-stop`);
        await page.click(".step-dialog .step-confirm");
        await page.waitForSelector(`${panel}[data-state="stopped"]`, { timeout: 30000 });
        return page.$eval(panel, (node) => node.dataset.state);
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
