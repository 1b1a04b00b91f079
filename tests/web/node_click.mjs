// A click on a node of a drawn diagram opens a conversation on that node, at 1400, 900
// and 390 px, several times each, on a long page the server drew in parts (each later
// part laid out only near the view) that ends in that diagram, the pager right below:
// opened by its address, or reached from the page list. Once the page's diagrams are
// drawn, the pager stands below the diagram (a part the diagram was drawn into stands as
// tall as what it holds, laid out or not); the node scrolled into view, the element at
// its centre is the node's own; and a click there opens "New conversation on node
// Reader" without leaving the page. Each run reads a document of its own: the place a
// run leaves its document at is where that document opens next.
// Usage: node node_click.mjs <web folder> <server url> <book ids, comma-separated: three a width> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt, ready } from "./browser.mjs";

const [webFolder, url, books, shots] = process.argv.slice(2);
const target = "architecture/circuit-breaker";
const documents = books.split(",");
const seen = new Observations();
const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    for (const run of [1, 2, 3]) {
      const book = documents.shift();
      const fromTheList = run === 3;
      await seen.step(`node_${width}_${run}`, async () => {
        const start = fromTheList ? "index" : target;
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/${start}`, width, { height: 900 });
        try {
          if (fromTheList) {
            if (width <= 900) {
              await page.click(".nav-button");
              await page.waitForSelector('.book-screen[data-drawer="open"]');
            }
            await page.click(`.book-nav a.nav-page[data-page="${target}"]`);
            await ready(page, target);
          }
          await page.waitForFunction(
            () => {
              const places = document.querySelectorAll('#page .diagram[data-format="mermaid"]');
              return places.length === 3 && [...places].every((place) => place.dataset.state === "drawn");
            },
            null,
            { timeout: 30000 },
          );
          const pagerBelow = await page.evaluate(() => {
            const pager = document.querySelector("#page article.page > nav.pager").getBoundingClientRect();
            const diagram = document.querySelector('#page .diagram svg g.node[data-id="Reader"]').closest(".diagram").getBoundingClientRect();
            return pager.top >= diagram.bottom ? true : { pager_top: Math.round(pager.top), diagram_bottom: Math.round(diagram.bottom) };
          });
          const node = page.locator('#page .diagram svg g.node[data-id="Reader"]');
          await node.scrollIntoViewIfNeeded();
          const box = await node.boundingBox();
          const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
          const hit = await page.evaluate(({ x, y }) => {
            const found = document.elementFromPoint(x, y);
            if (found?.closest('g.node[data-id="Reader"]')) return true;
            return { tag: found?.tagName ?? null, text: found?.textContent?.slice(0, 40) ?? null, class: found?.getAttribute("class") ?? null };
          }, centre);
          await page.mouse.click(centre.x, centre.y);
          const opened = await page
            .waitForSelector(".zc-new h3", { timeout: 30000 })
            .then((heading) => heading.textContent())
            .catch(() => null);
          if (run === 1 || opened === null || hit !== true || pagerBelow !== true) await page.screenshot({ path: join(shots, `node-click-${width}-${run}.png`) });
          return { pager_below: pagerBelow, hit, opened, page: new URL(page.url()).pathname.replace(/^\/d\/[^/]+\/p\//, "") };
        } finally {
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
}
seen.print();
