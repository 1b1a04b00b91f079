// A click on a node whose mention carries a class (`s2c["stage2 compiler"]:::with-s1c`)
// at 1400x900, 1280x720, 900 and 390 px: the element at the node's centre is the node's
// own, and the click opens "New conversation on node stage2 compiler". Each width reads
// a document of its own.
// Usage: node diagram_labels.mjs <web folder> <server url> <book ids, comma-separated: one a width> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, books, shots] = process.argv.slice(2);
const documents = books.split(",");
const seen = new Observations();
const browser = await launch(webFolder);
try {
  for (const [width, height] of [[1400, 900], [1280, 720], [900, 900], [390, 844]]) {
    await seen.step(`label_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${documents.shift()}/p/stages`, width, { height });
      try {
        await page.waitForSelector('#page .diagram[data-format="mermaid"][data-state="drawn"]', { timeout: 30000 });
        const node = page.locator('#page .diagram svg g.node[data-id="s2c"]');
        await node.scrollIntoViewIfNeeded();
        const box = await node.boundingBox();
        const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        const hit = await page.evaluate(({ x, y }) => {
          const found = document.elementFromPoint(x, y);
          if (found?.closest('g.node[data-id="s2c"]')) return true;
          return { tag: found?.tagName ?? null, class: found?.getAttribute("class") ?? null };
        }, centre);
        await page.mouse.click(centre.x, centre.y);
        const opened = await page
          .waitForSelector(".zc-new h3", { timeout: 30000 })
          .then((heading) => heading.textContent())
          .catch(() => null);
        await page.screenshot({ path: join(shots, `diagram-labels-${width}.png`) });
        return { hit, opened };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
