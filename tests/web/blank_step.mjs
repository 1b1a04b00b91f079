// A flowchart with a step left blank and sized to nothing (`[ ]` and a class of width and
// height 0), labelled arrows to and from it, at 1400, 900 and 390 px: the page draws it
// with every node, the blank one among them. Prints what each width showed. Usage:
//   node blank_step.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`drawn_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
      try {
        const diagram = page.locator('.diagram[data-format="mermaid"]:is([data-state="drawn"], [data-state="error"])');
        await diagram.waitFor({ timeout: 30000 });
        await diagram.scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(shots, `blank-step-${width}.png`) });
        return await diagram.evaluate((place) => ({
          state: place.dataset.state,
          error: place.querySelector(".diagram-error pre")?.textContent ?? null,
          nodes: Array.from(place.querySelectorAll("svg g.node"), (node) => node.getAttribute("data-id")).sort(),
          labelled: Array.from(place.querySelectorAll("svg g.edgeLabel text"), (label) => label.textContent).sort(),
        }));
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
