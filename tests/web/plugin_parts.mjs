// A plugin's parts at 1400, 900 and 390 px: the human clicks a card of the drawing and
// writes a conversation on it, its number stands on the card; a conversation an agent
// started on a part the drawing does not show stands beside the block; a number opens
// its conversation. Prints what each width saw.
// Usage: node plugin_parts.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, screenshotBothThemes, rpc, scrollIntoView } from "./browser.mjs";
import { pluginPages, threadsOf } from "./plugin_page.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
mkdirSync(shots, { recursive: true });
const openAtWidth = pluginPages(browser, url, book, bookFolder);

try {
  for (const width of [1400, 900, 390]) {
    const { context, page, key } = await openAtWidth(width);
    const block = (await rpc(page, "page.get", { document: book, page: key })).blocks.find((candidate) => candidate.plugin !== undefined).key;
    // An agent's conversation on a part the drawing does not show.
    await rpc(page, "comment.add", { document: book, page: key, body: "Where is the storage?", anchor: { type: "block", block, part: "storage" } });
    const engine = '.cards-mounted [data-zenip-part="engine"]';
    await page.waitForSelector(engine);

    await seen.step(`clickable_${width}`, async () => ({
      role: await page.getAttribute(engine, "role"),
      keyboard: await page.getAttribute(engine, "tabindex"),
      label: await page.getAttribute(engine, "aria-label"),
    }));

    await seen.step(`commented_${width}`, async () => {
      await page.click(engine);
      const heading = await page.textContent(".zc-new-thread h3");
      await page.fill(".zc-new-thread textarea", `The engine at ${width}`);
      await page.click('button:text("Start the conversation")');
      await page.waitForSelector(`${engine} .zc-part-badges .zc-badge[data-number]`);
      const thread = (await threadsOf(page, book)).find((candidate) => candidate.body === `The engine at ${width}`);
      const number = await page.getAttribute(`${engine} .zc-part-badges .zc-badge`, "data-number");
      return {
        heading,
        part: thread.refs[0].anchor.part,
        badge: number === thread.id.replace(/^c/, ""),
        others: await page.$$eval('.cards-mounted [data-zenip-part="renderer"] .zc-badge', (nodes) => nodes.length),
      };
    });

    await seen.step(`not_drawn_${width}`, async () => {
      const row = '.zc-part-aside .zc-part-missing[data-part="storage"]';
      // Below 860 px the conversations are a sheet over the page: the human closes it to see the page.
      if (width < 860) await page.click(".zc-close");
      await page.waitForSelector(`${row} .zc-badge[data-number]`);
      const agents = (await threadsOf(page, book)).find((candidate) => candidate.body === "Where is the storage?" && candidate.refs[0].page === key);
      await scrollIntoView(page, row);
      await screenshotBothThemes(page, join(shots, `plugin_parts-${width}`));
      return {
        beside: await page.$$eval(".zc-part-aside .zc-part-label", (nodes) => nodes.map((node) => node.textContent)),
        badge: (await page.getAttribute(`${row} .zc-badge`, "data-number")) === agents.id.replace(/^c/, ""),
      };
    });

    await seen.step(`badge_opens_${width}`, async () => {
      const badge = '.zc-part-aside .zc-part-missing[data-part="storage"] .zc-badge';
      const id = await page.getAttribute(badge, "data-thread");
      await page.click(badge);
      await page.waitForSelector(`.zc-thread[data-thread="${id}"].zc-open`);
      return (await page.$(".zc-new-thread h3")) === null || (await page.textContent(".zc-new-thread h3")) === "New conversation on part engine";
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
