// Names where a human reads them, in a browser against a running zenip server, at 1400,
// 900 and 390 px: a new conversation on a diagram's node says the node's label (not its
// key), and the Agents box says on which page an agent works by the page's title.
// Usage: node names.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/reference/diagrams`, width);
    await seen.step(`node_${width}`, async () => {
      const node = 'g.node.zc-choosable[aria-label="Comment on node Start here"]';
      await page.waitForSelector(node, { timeout: 30000 });
      await page.click(node);
      await page.waitForSelector(".zc-new-thread .zc-new-place", { timeout: 30000 });
      return page.textContent(".zc-new-thread .zc-new-place");
    });
    await seen.step(`activity_${width}`, async () => {
      await page.waitForSelector(".agent-panel:not([hidden])", { timeout: 30000 });
      if ((await page.getAttribute(".agent-panel", "data-folded")) !== null) await page.click(".agent-panel .float-heading button");
      const line = '.agent-panel .agent[data-name="claude"] .agent-activity';
      await page.waitForFunction((line) => /^on Setup: /.test(document.querySelector(line)?.textContent ?? ""), line, { timeout: 30000 });
      return page.textContent(line);
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
