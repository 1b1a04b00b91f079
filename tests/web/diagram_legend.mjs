// A diagram's legend at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: it stands
// in the bottom left corner of the drawn diagram's frame and covers none of its nodes
// (no node's box meets the legend's, and what shows at the middle of each node in
// view is the node).
// Usage: node diagram_legend.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt, stepInEachWindow } from "./browser.mjs";
import { drawn } from "./reach.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "legend", async (width, height) => {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/stages`, width, { height });
  try {
    await page.waitForSelector('#page .diagram[data-state="drawn"] .diagram-frame .diagram-legend', { timeout: 30000 });
    await drawn(page);
    await page.$eval("#page .diagram-frame", (frame) => frame.scrollIntoView({ block: "center" }));
    await drawn(page);
    const found = await page.$eval("#page .diagram-frame", (frame) => {
      const legend = frame.querySelector(".diagram-legend");
      const box = legend.getBoundingClientRect();
      const outer = frame.getBoundingClientRect();
      const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const view = frame.querySelector(".diagram-viewport").getBoundingClientRect();
      const covered = [];
      const hidden = [];
      for (const node of frame.querySelectorAll("svg g.node")) {
        const at = node.getBoundingClientRect();
        const label = node.textContent.trim();
        if (meets(at, box)) covered.push(label);
        // Of the nodes in view: a diagram wider than its frame scrolls sideways in it,
        // its edges shaded where more of it lies (panzoom.ts).
        const x = at.left + at.width / 2;
        const y = at.top + at.height / 2;
        if (x < view.left + 40 || x > view.right - 40) continue;
        const hit = document.elementFromPoint(x, y);
        if (hit === null || !node.contains(hit)) hidden.push(label);
      }
      return {
        in_the_bottom_left: box.left - outer.left < 20 && outer.bottom - box.bottom < 20,
        nodes: frame.querySelectorAll("svg g.node").length,
        covered,
        hidden,
      };
    });
    await page.screenshot({ path: join(shots, `diagram-legend-${width}x${height}.png`) });
    return found;
  } finally {
    await context.close();
  }
});
