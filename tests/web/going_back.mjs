// Back and Forward as a reader uses them, at 1400, 900 and 390 px, from several pages
// a tab may start on (a long page the server draws in parts, a page only the pages can
// draw, a short one): the start page scrolled, a page chosen in the page list and
// scrolled 1,800 px down, another chosen and scrolled; then Back, Forward, Back and Back
// again. Each page comes back with the block that stood at the top edge where it stood.
// Prints what each step saw. Usage:
//   node going_back.mjs <web folder> <server url> <book id> <screenshots> <target> <other> <start>...
import { join } from "node:path";
import { Observations, launch, openAt, placeShown, settled } from "./browser.mjs";

const [webFolder, url, book, shots, target, other, ...starts] = process.argv.slice(2);
const seen = new Observations();

// Scrolled to `y` as a reader's wheel would leave it.
async function scrollTo(page, y) {
  await page.evaluate((y) => window.scrollTo(0, y), y);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return placeShown(page);
}

// A page chosen in the page list (in its drawer where the window is narrow).
async function choose(page, key) {
  if (await page.isVisible(".nav-button")) {
    await page.click(".nav-button");
    await page.waitForSelector('.book-screen[data-drawer="open"]', { timeout: 30000 });
  }
  await page.click(`.book-nav > .nav-list a.nav-page[data-page="${key}"]`);
  await settled(page, key);
}

// The place seen now against the one left: true when the same block stands where it stood.
async function backAt(page, left) {
  const now = await placeShown(page);
  return now.block === left.block && Math.abs(now.below - left.below) <= 1 && Math.abs(now.scroll - left.scroll) <= 1 ? true : { left, now };
}

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    for (const start of starts) {
      await seen.step(`back_and_forward_from_${start}_${width}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/${start}`, width);
        try {
          await settled(page, start);
          const startLeft = await scrollTo(page, 700);
          await choose(page, target);
          const targetLeft = await scrollTo(page, 1800);
          await choose(page, other);
          const otherLeft = await scrollTo(page, 900);
          await page.goBack();
          await settled(page, target);
          const back = await backAt(page, targetLeft);
          await page.screenshot({ path: join(shots, `going_back_${start}_${width}.png`) });
          await page.goForward();
          await settled(page, other);
          const forward = await backAt(page, otherLeft);
          await page.goBack();
          await settled(page, target);
          const backAgain = await backAt(page, targetLeft);
          await page.goBack();
          await settled(page, start);
          const toStart = await backAt(page, startLeft);
          return { left_at: targetLeft.scroll, back, forward, back_again: backAgain, to_start: toStart };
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
