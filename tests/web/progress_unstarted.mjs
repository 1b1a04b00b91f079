// A `progress` block of a run whose command never started, in a browser against a
// running zenip server, at 1400, 900 and 390 px: the block shows the run failed, with
// the reason the command line gave, not a run that goes on.
// Usage: node progress_unstarted.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const panel = '.progress-run[data-run="t2"]';

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/runs`, width);
    await seen.step(`unstarted_${width}`, async () => {
      await page.waitForSelector(`${panel}[data-state="failed"]`, { timeout: 30000 });
      return page.$eval(
        panel,
        (node, width) => ({
          state: node.dataset.state,
          message: node.querySelector(".progress-message")?.textContent,
          stop: node.querySelector(".progress-stop") === null ? "gone" : "shown",
          fits: node.getBoundingClientRect().right <= width + 0.5,
        }),
        width,
      );
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
