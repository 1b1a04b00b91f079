// The next check-in due in a status line, in a browser against a running zenip server
// whose clock ZENIP_NOW fixed and whose first check-in comes at once (check-in minutes
// 0, 10 and 30), at 1400, 900 and 390 px: the human's message reached the resting agent,
// the line says it is quiet and names the check-in the server sends next, with the
// prompt the agent will get on hover.
// Usage: node status_due.mjs <web folder> <server url> <book id>
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const setup = await (await browser.newContext()).newPage();
  await setup.goto(`${url}/d/${book}/p/index`);
  await ready(setup, "index");
  const thread = (await rpc(setup, "comment.add", { document: book, body: "Please look", author: "user", page: "index" })).id;
  await setup.context().close();
  const view = `.zc-thread[data-thread="${thread}"]`;
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/${thread}`);
    await ready(page, "index");
    await seen.step(`due_${width}`, async () => {
      const extra = `${view} .zc-status-extra`;
      try {
        await page.waitForFunction((selector) => document.querySelector(selector)?.textContent?.startsWith("Next:") === true, extra, {
          timeout: 30000,
        });
      } catch {
        const status = (await rpc(page, "document.get", { target: book })).statuses?.[thread];
        throw new Error(`no check due: ${JSON.stringify(status)}`);
      }
      const box = await page.$eval(`${view} .zc-status-row`, (node) => node.getBoundingClientRect().toJSON());
      return {
        line: await page.textContent(`${view} .zc-status-line`),
        next: await page.textContent(extra),
        prompt: ((await page.getAttribute(extra, "title")) ?? "").length > 0,
        fits: box.left >= 0 && box.right <= width + 0.5,
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
