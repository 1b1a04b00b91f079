// What stands beside a board and its book in the page list, in a browser at 1400x900,
// 1280x720, 1920x1080, 900 and 390 px: a pinned page's star and its plan's ring side by
// side in the list, neither over the other; the list of every page of the board, opened
// from a column's "N more", below the top bar, whose search and theme switch stay where
// a press lands on them. Prints what each step saw. Usage:
//   node board_room.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, windowSizes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// Whether a press at the middle of `node` lands on it, in the window.
const onTopIn = (node) => {
  const box = node.getBoundingClientRect();
  if (box.width === 0 || box.bottom <= 0 || box.top >= window.innerHeight) return false;
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return hit !== null && node.contains(hit);
};
const pressOnTop = async (page, selector) => {
  const point = await page.$eval(selector, (node) => {
    const box = node.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return hit !== null && node.contains(hit) ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : null;
  });
  if (point === null) throw new Error(`something covers ${selector}`);
  await page.mouse.click(point.x, point.y);
};

try {
  for (const [width, height] of windowSizes) {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/board`);
    await ready(page, "board");
    if (width === 1400) {
      await rpc(page, "page.favorite", { document: book, page: "index", favorite: true });
    }
    await page.waitForSelector('.book-nav a.nav-page[data-page="index"] .nav-progress', { state: "attached", timeout: 30000 });
    await page.waitForSelector('.book-nav li:has(> a.nav-page[data-page="index"]) .nav-step[aria-pressed="true"]', { state: "attached", timeout: 30000 });
    await seen.step(`pinned_${width}`, async () => {
      if (await page.isVisible(".nav-button")) await page.click(".nav-button");
      const row = '.book-nav li:has(> a.nav-page[data-page="index"])';
      await page.waitForSelector(`${row} .nav-progress`, { state: "visible", timeout: 30000 });
      await page.locator(row).scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `board-room-pinned-${width}.png`) });
      return page.$eval(
        row,
        (node, onTop) => {
          const on = new Function(`return (${onTop})`)();
          const star = node.querySelector(':scope > .nav-steps > .nav-step[aria-pressed="true"]');
          const ring = node.querySelector(":scope > a.nav-page .nav-progress");
          const [a, b] = [star.getBoundingClientRect(), ring.getBoundingClientRect()];
          const overlap = a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
          return { apart: !overlap, star_on_top: on(star), ring_on_top: on(ring), ring_says: ring.textContent };
        },
        onTopIn.toString(),
      );
    });
    if (await page.isVisible(".nav-button[aria-expanded=\"true\"]")) await page.keyboard.press("Escape");
    await seen.step(`every_page_${width}`, async () => {
      const more = '.view-block[data-layout="board"] .view-more';
      await page.locator(more).first().scrollIntoViewIfNeeded();
      await pressOnTop(page, more);
      await page.waitForSelector(".view-side .view-group", { timeout: 30000 });
      await page.screenshot({ path: join(shots, `board-room-every-page-${width}.png`) });
      const seenThere = await page.evaluate((onTop) => {
        const on = new Function(`return (${onTop})`)();
        const bar = document.querySelector(".top-bar").getBoundingClientRect();
        const side = document.querySelector(".view-side");
        return {
          below_bar: side.getBoundingClientRect().top >= bar.bottom - 0.5,
          search: on(document.getElementById("top-search")),
          theme: on(document.querySelector(".top-bar .theme-switch")),
          close: on(side.querySelector(".view-side-close")),
        };
      }, onTopIn.toString());
      await pressOnTop(page, ".view-side .view-side-close");
      await page.waitForSelector(".view-side", { state: "detached", timeout: 30000 });
      return seenThere;
    });
    await context.close();
  }
} finally {
  await browser.close();
  seen.print();
}
