// A page's Mermaid diagrams, drawn once in this browser, at 1400x900, 1280x720, 1920x1080,
// 900x900 and 390x844, each window a new context: reloaded with Mermaid's script and the
// pages' script held back (page.route), the page the server drew shows each diagram
// drawn, where and as large as the pages drew it, from its first frame; let the pages'
// script come, Mermaid's still held, the pages draw them the same, without Mermaid; a
// drawing kept under a diagram's key for another source is drawn anew.
// Usage: node kept_diagrams.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt, stepInEachWindow } from "./browser.mjs";
import { drawn } from "./reach.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();

// Each diagram of the page: its drawing's box and its words, as they stand.
const drawings = (page) =>
  page.$$eval("article.page .diagram", (places) =>
    places.map((place) => {
      const svg = place.querySelector(".diagram-frame .diagram-canvas > svg");
      if (svg === null) return null;
      const box = svg.getBoundingClientRect();
      return { left: Math.round(box.left), top: Math.round(box.top + scrollY), width: Math.round(box.width), words: svg.textContent.trim() };
    }),
  );

const same = (before, after) =>
  before.length === after.length &&
  before.every((one, at) => {
    const other = after[at];
    return one !== null && other !== null && one.words === other.words && Math.abs(one.left - other.left) <= 1 && Math.abs(one.top - other.top) <= 2 && Math.abs(one.width - other.width) <= 1;
  });

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "kept", async (width, height) => {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/flows`, width, { height });
  try {
    await page.waitForFunction(() => [...document.querySelectorAll("#page .diagram")].every((place) => place.dataset.state === "drawn"), null, {
      timeout: 30000,
    });
    await drawn(page);
    const first = await drawings(page);
    // Mermaid's script never comes; the pages' script comes when let.
    await page.route(/\/assets\/mermaid\.[^/]*\.js$/, () => undefined);
    let release;
    const gate = new Promise((done) => (release = done));
    await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
      await gate;
      await route.continue();
    });
    await page.reload({ waitUntil: "commit" });
    await page.waitForFunction(() => performance.getEntriesByName("first-paint").length > 0 && document.querySelector("article.page[data-served]") !== null, null, {
      timeout: 30000,
    });
    const served = await drawings(page);
    // What shows at the middle of what the frame shows of the first diagram's drawing, in
    // the window, is the drawing.
    const shown = await page.$eval("article.page[data-served] .diagram", (place) => {
      const svg = place.querySelector("svg");
      const frame = place.querySelector(".diagram-viewport");
      if (svg === null || frame === null) return false;
      const box = svg.getBoundingClientRect();
      const view = frame.getBoundingClientRect();
      const x = (Math.max(box.left, view.left) + Math.min(box.right, view.right, innerWidth)) / 2;
      const y = (Math.max(box.top, view.top) + Math.min(box.bottom, view.bottom, innerHeight)) / 2;
      const hit = document.elementFromPoint(x, y);
      return hit !== null && svg.contains(hit);
    });
    await page.screenshot({ path: join(shots, `kept-diagrams-served-${width}x${height}.png`) });
    release();
    await page.waitForSelector('#page[data-state="ready"][data-page="flows"]', { timeout: 30000 });
    await page.waitForFunction(() => [...document.querySelectorAll("#page .diagram")].every((place) => place.dataset.state === "drawn"), null, {
      timeout: 30000,
    });
    await drawn(page);
    const pages = await drawings(page);
    await page.screenshot({ path: join(shots, `kept-diagrams-pages-${width}x${height}.png`) });
    // A drawing kept under the same key for another source (the key's short hash names
    // both) is not taken for this one: the pages draw the diagram anew with Mermaid.
    await page.unroute(/\/assets\/mermaid\.[^/]*\.js$/);
    await page.evaluate(() => {
      for (let at = 0; at < localStorage.length; at += 1) {
        const key = localStorage.key(at);
        if (!key.startsWith("zenip-diagram-look ")) continue;
        const value = localStorage.getItem(key);
        const line = value.indexOf("\n");
        const second = value.indexOf("\n", line + 1);
        const drawing = value.slice(second + 1).replaceAll("Accepted", "Forged").replaceAll("Caller", "Forged");
        localStorage.setItem(key, `${value.slice(0, line)}\nanother source\n${drawing}`);
      }
    });
    await page.reload();
    await page.waitForSelector('#page[data-state="ready"][data-page="flows"]', { timeout: 30000 });
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll("#page .diagram")].every(
          (place) => place.dataset.state === "drawn" && place.querySelector("svg") !== null && !place.textContent.includes("Forged"),
        ),
      null,
      { timeout: 30000 },
    ).catch(() => undefined);
    const forged = await page.$$eval("#page .diagram", (places) => places.filter((place) => place.textContent.includes("Forged")).length);
    return {
      served_as_drawn: same(first, served) ? true : { first, served },
      shown,
      pages_without_mermaid: same(first, pages) ? true : { first, pages },
      another_sources_drawing_taken: forged,
    };
  } finally {
    await context.close();
  }
});
