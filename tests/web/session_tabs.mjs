// A session's three tabs in the top bar, in a browser at 1400x900, 1280x720, 1920x1080,
// 900 and 390 px, on a book's first page and on a review with the focus views' switch
// in the bar: the human reaches every tab, by the tab itself where the strip shows it
// whole and nothing lies over it, else through the list of every tab, each press
// landing on what it presses; no part of a tab the strip shows lies under another
// control. Prints what each step saw. Usage:
//   node session_tabs.mjs <web folder> <server url> <screenshots> <review book> <review page> <book id>...
import { join } from "node:path";
import { Observations, launch, ready, windowSizes } from "./browser.mjs";
import { reviewSettled } from "./review_page.mjs";

const [webFolder, url, shots, reviewBook, review, ...books] = process.argv.slice(2);
const seen = new Observations();

// Where a press at the middle of what `selector` finds lands: its middle when that lies
// on it, else what covers it or why it cannot be pressed. Measured once it stands still
// for two frames: the bar lays itself out anew as the focus views' switch comes in.
const pressPoint = async (page, selector) => {
  await page.waitForFunction(
    (selector) =>
      new Promise((answer) => {
        const where = () => JSON.stringify(document.querySelector(selector)?.getBoundingClientRect() ?? null);
        const before = where();
        requestAnimationFrame(() => requestAnimationFrame(() => answer(where() === before)));
      }),
    selector,
    { timeout: 30000 },
  );
  return page.evaluate((selector) => {
    const node = document.querySelector(selector);
    if (node === null) return { why: `no ${selector}` };
    const box = node.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return { why: `${selector} not shown` };
    const strip = node.closest("#tabs")?.getBoundingClientRect();
    if (strip !== undefined && (box.left < strip.left - 0.5 || box.right > strip.right + 0.5)) return { why: `${selector} cut by the strip` };
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    const hit = document.elementFromPoint(x, y);
    return hit !== null && node.contains(hit) ? { x, y } : { why: `${selector} under ${hit?.className || hit?.tagName}` };
  }, selector);
};

const press = async (page, selector) => {
  const point = await pressPoint(page, selector);
  if (point.why !== undefined) return point.why;
  await page.mouse.click(point.x, point.y);
  return null;
};

// Goes to `book` as the human would: by its tab, else through the list of every tab.
// Answers how ("tab", "list") or what stood in the way.
const reach = async (page, book, shot) => {
  const tab = `#tabs .tab[data-document="${book}"]`;
  let how = "tab";
  let failed = await press(page, tab);
  if (failed !== null) {
    how = "list";
    const listFailed = await press(page, ".tabs-more");
    if (listFailed !== null) return `${failed}; ${listFailed}`;
    await page.waitForSelector(`.tabs-menu-item[data-document="${book}"]`, { timeout: 30000 });
    await page.screenshot({ path: shot });
    failed = await press(page, `.tabs-menu-item[data-document="${book}"]`);
    if (failed !== null) return failed;
  }
  await page.waitForSelector(`${tab}[aria-selected="true"]`, { timeout: 30000 });
  await page.waitForFunction((book) => location.pathname.startsWith(`/d/${book}`), book, { timeout: 30000 });
  return how;
};

// The tabs whose part the strip shows has something else over its middle.
const coveredTabs = (page) =>
  page.evaluate(() => {
    const strip = document.getElementById("tabs").getBoundingClientRect();
    return [...document.querySelectorAll("#tabs .tab")]
      .filter((tab) => {
        const box = tab.getBoundingClientRect();
        const [left, right] = [Math.max(box.left, strip.left), Math.min(box.right, strip.right)];
        if (right - left < 1) return false;
        const hit = document.elementFromPoint((left + right) / 2, box.top + box.height / 2);
        return hit === null || !tab.contains(hit);
      })
      .map((tab) => tab.textContent);
  });

const browser = await launch(webFolder);
try {
  for (const [width, height] of windowSizes) {
    for (const [where, address] of [["first", `/d/${books[0]}/p/index`], ["review", `/d/${reviewBook}/p/${review}`]]) {
      const context = await browser.newContext({ viewport: { width, height } });
      const page = await context.newPage();
      await page.goto(`${url}${address}`);
      await ready(page, where === "first" ? "index" : review);
      if (where === "review") {
        await reviewSettled(page);
        await page.waitForSelector(".top-bar .focus-switch:not([hidden])", { timeout: 30000 });
      }
      await page.waitForFunction((count) => document.querySelectorAll("#tabs .tab").length === count, books.length, { timeout: 30000 });
      await seen.step(`${where}_${width}`, async () => {
        await page.screenshot({ path: join(shots, `session-tabs-${where}-${width}.png`) });
        const covered = await coveredTabs(page);
        const reached = [];
        // The last tab first: the strip shows the first one, where the page opened.
        for (const book of [...books].reverse()) {
          reached.push(await reach(page, book, join(shots, `session-tabs-${where}-${width}-list.png`)));
          covered.push(...(await coveredTabs(page)));
        }
        await page.screenshot({ path: join(shots, `session-tabs-${where}-${width}-reached.png`) });
        return { reached: reached.map((how) => how === "tab" || how === "list" || how), covered: [...new Set(covered)] };
      });
      await context.close();
    }
  }
} finally {
  await browser.close();
}
seen.print();
