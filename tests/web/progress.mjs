// A `progress` block in a browser against a running zenip server while `zenip progress
// run` follows a script: the block follows the run live, shows its failure, pages
// through its log, and the Stop button ends it "stopped". Usage:
//   node progress.mjs <web folder> <server url> <book id>
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const panel = '.progress-run[data-run="e2e"]';

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}/p/runs`);
  await ready(page, "runs");

  await seen.step("follows", async () => {
    await page.waitForSelector(`${panel}[data-state="running"] .progress-failure`, { timeout: 30000 });
    await page.waitForFunction(
      (selector) => document.querySelector(`${selector} .progress-current`)?.textContent === "Step 2",
      panel,
      { timeout: 30000 },
    );
    return page.$eval(panel, (node) => ({
      state: node.dataset.state,
      title: node.querySelector(".progress-title").textContent,
      counts: node.querySelector(".progress-counts").textContent,
      failure: node.querySelector(".progress-failure summary").textContent,
      current: node.querySelector(".progress-current").textContent,
      lines: [...node.querySelectorAll(".progress-line")].map((line) => line.textContent),
    }));
  });

  await seen.step("log", async () => {
    await page.click(`${panel} .progress-header .progress-show-log`);
    await page.waitForSelector(`${panel} .progress-log .progress-log-line`, { timeout: 30000 });
    return page.$$eval(`${panel} .progress-log-line`, (nodes) => nodes.map((node) => node.textContent));
  });

  await seen.step("stopped", async () => {
    await page.click(`${panel} .progress-stop`);
    await page.click(".step-dialog .step-confirm");
    await page.waitForSelector(`${panel}[data-state="stopped"]`, { timeout: 30000 });
    return page.$eval(panel, (node) => ({
      state: node.dataset.state,
      message: node.querySelector(".progress-message")?.textContent,
      stop: node.querySelector(".progress-stop") === null ? "gone" : "shown",
    }));
  });
} finally {
  await browser.close();
}
seen.print();
