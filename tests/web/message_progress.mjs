// A progress block in an agent's message, in a browser against a running zenip server,
// at 1400, 900 and 390 px: drawn as a page's progress block (not as its source) and
// following the run live, step by step, to its end; and a conversation started with a
// run below its message named by the message's words.
// Usage: node message_progress.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <scratch folder>
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home, scratch] = process.argv.slice(2);
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });
const browser = await launch(webFolder);
const panel = '.zc-thread[data-thread="c1"] .zc-live-block .progress-run[data-run="e2e"]';
const go = join(scratch, "go");
// The run shows its first step, then its second once the test lets it go on.
const runner = spawn(zenip, ["progress", "run", "e2e", "--title", "End to end", "--", "sh", "-c",
  `echo '::progress 1/2 first'; while [ ! -f '${go}' ]; do sleep 0.05; done; echo '::progress 2/2 second'`], { env, stdio: "ignore" });
const ended = new Promise((done) => runner.on("close", done));

const counts = (page) => page.textContent(`${panel} .progress-counts`);
const countsAre = (page, text) =>
  page.waitForFunction(
    ([selector, text]) => document.querySelector(`${selector} .progress-counts`)?.textContent?.startsWith(text) === true,
    [panel, text],
    { timeout: 30000 },
  );

try {
  const setup = await (await browser.newContext()).newPage();
  await setup.goto(`${url}/d/${book}/p/index`);
  await ready(setup, "index");
  await rpc(setup, "comment.add", { document: book, body: "Run the tests", author: "user", page: "index" });
  cli("comment", "reply", "c1", "Running them:\n\n```progress\nid: e2e\n```\n");
  await setup.context().close();
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "index");
    await seen.step(`drawn_${width}`, async () => {
      await page.waitForSelector(panel, { timeout: 30000 });
      const box = await page.$eval(panel, (node) => node.getBoundingClientRect().toJSON());
      return {
        title: await page.textContent(`${panel} .progress-title`),
        source_shown: await page.$$eval('.zc-thread[data-thread="c1"] .zc-live-block .zc-block-source', (nodes) => nodes.length),
        fits: box.left >= 0 && box.right <= width + 0.5,
      };
    });
    if (width === 1400) {
      await seen.step("live", async () => {
        await countsAre(page, "1 passed");
        const first = await counts(page);
        writeFileSync(go, "");
        await countsAre(page, "2 passed");
        const second = await counts(page);
        await ended;
        await page.waitForSelector(`${panel}:not([data-state="running"])`, { timeout: 30000 });
        return { steps: [first, second], state: await page.getAttribute(panel, "data-state") };
      });
    }
    await context.close();
  }
  // A conversation the agent starts with a run below its message is named by the
  // message's words, not by the block's source.
  cli("comment", "add", book, "The end-to-end tests run now, you can follow them below.", "--page", "index",
    "--progress", "unit");
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c2`);
    await ready(page, "index");
    await seen.step(`named_${width}`, async () => {
      const name = '.zc-thread[data-thread="c2"] .zc-heading .zc-name';
      await page.waitForSelector(name, { timeout: 30000 });
      return { name: await page.textContent(name) };
    });
    await context.close();
  }
} finally {
  runner.kill();
  await browser.close();
}
seen.print();
