// A plugin's picture whose style sheet imports a sheet from another host, paints with a
// picture from there and fills every rect, at 1400x900, 1280x720, 900 and 390 px, with
// pictures of other hosts let load: its rect takes the picture's own fill, a rect of the
// page outside the block keeps its own, no style of the page holds the picture's rules,
// the browser fetched nothing from the other host, and the part, found uncovered at its
// centre, takes the human's click. Prints what each width saw.
// Usage: node plugin_picture_alone.mjs <web folder> <server url> <book id> <book folder> <screenshot folder> <other host>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch } from "./browser.mjs";
import { pluginPages } from "./plugin_page.mjs";

const [webFolder, url, book, bookFolder, shots, elsewhere] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

const browser = await launch(webFolder);
try {
  const openAtWidth = pluginPages(browser, url, book, bookFolder);
  for (const [width, height] of [[1400, 900], [1280, 720], [900, 900], [390, 844]]) {
    const { context, page } = await openAtWidth(width, height);
    await page.waitForSelector('.plugin-host svg #box[role="button"]');
    await seen.step(`alone_${width}`, async () => {
      const looks = await page.evaluate((other) => {
        const svgNamespace = "http://www.w3.org/2000/svg";
        // A rect of the page, outside the plugin's block, with a fill of its own.
        const probe = document.createElementNS(svgNamespace, "svg");
        const rect = document.createElementNS(svgNamespace, "rect");
        rect.setAttribute("width", "10");
        rect.setAttribute("height", "10");
        rect.setAttribute("fill", "#00aa00");
        probe.append(rect);
        document.querySelector("#page article.page").append(probe);
        const host = document.querySelector(".plugin-host .plugin-picture");
        const own = (host?.shadowRoot ?? document).querySelector("#box");
        return {
          own_fill: own === null ? null : getComputedStyle(own).fill,
          outside_fill: getComputedStyle(rect).fill,
          page_styles: Array.from(document.querySelectorAll("style"), (style) => style.textContent).filter((text) => text.includes("rgb(200, 30, 30)") || text.includes(other)),
          fetched: performance.getEntriesByType("resource").map((entry) => entry.name).filter((name) => name.startsWith(other)),
        };
      }, elsewhere);
      const part = page.locator(".plugin-host svg #box");
      await part.scrollIntoViewIfNeeded();
      const box = await part.boundingBox();
      const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      const hit = await page.evaluate(({ x, y }) => {
        const found = document.elementFromPoint(x, y);
        const inside = found?.shadowRoot?.elementFromPoint(x, y) ?? found;
        return inside?.id === "box" ? true : { tag: inside?.tagName ?? null, class: inside?.getAttribute("class") ?? null };
      }, centre);
      await page.screenshot({ path: join(shots, `plugin_picture_alone-${width}.png`) });
      await page.mouse.click(centre.x, centre.y);
      const heading = await page.waitForSelector(".zc-new-thread h3").then((node) => node.textContent());
      return { ...looks, hit, heading };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
