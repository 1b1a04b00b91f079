// A diagram document's legend (`%% legend` lines of a .mmd file) on the diagram's own
// page at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: drawn in the bottom left
// corner of the drawn diagram's frame, each entry with its swatch, in view and covering
// none of the diagram's nodes (what shows at its middle is the legend).
// Usage: node diagram_document_legend.mjs <web folder> <server url> <diagram document id> <screenshots>
import { join } from "node:path";
import { Observations, launch, stepInEachWindow } from "./browser.mjs";
import { drawn } from "./reach.mjs";

const [webFolder, url, diagram, shots] = process.argv.slice(2);
const seen = new Observations();

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "document_legend", async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  try {
    await page.goto(`${url}/d/${diagram}`);
    await page.waitForSelector('#page .diagram[data-state="drawn"] .diagram-frame', { timeout: 30000 });
    const legend = page.locator("#page .diagram-frame .diagram-legend");
    await legend.waitFor({ state: "attached", timeout: 30000 });
    await legend.scrollIntoViewIfNeeded();
    await drawn(page);
    const found = await page.$eval("#page .diagram-frame", (frame) => {
      const legend = frame.querySelector(".diagram-legend");
      const box = legend.getBoundingClientRect();
      const outer = frame.getBoundingClientRect();
      const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return {
        entries: [...legend.querySelectorAll("li")].map((item) => [item.querySelector(".legend-swatch").dataset.swatch, item.textContent]),
        in_the_bottom_left: box.left - outer.left < 20 && outer.bottom - box.bottom < 20,
        shows: hit !== null && legend.contains(hit),
        covered: [...frame.querySelectorAll("svg g.node")].filter((node) => meets(node.getBoundingClientRect(), box)).map((node) => node.textContent.trim()),
      };
    });
    await page.screenshot({ path: join(shots, `diagram-document-legend-${width}x${height}.png`) });
    return found;
  } finally {
    await context.close();
  }
});
