// Moves between the pages of a book, in a browser whose pictures come late, at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844. The book's pictures name no size in the
// text; each was laid out once before in the same browser, and is held back (page.route)
// at the move, as a picture no longer in the browser's memory comes a moment after the
// page stands. `part` says which move:
//   choose  a page read before, chosen in the page list from another page: the text
//           under its first picture stands where it stood when the page was drawn,
//           once the picture has come
//   back    a page left far down, another chosen, the tab reloaded, then Back: the page
//           comes back at the block left, and stays there as its pictures come, the
//           page shifting little
// Usage: node page_list_moves.mjs <web folder> <server url> <book ids, comma-separated> <screenshots> <part>
import { join } from "node:path";
import { Observations, launch, placeShown, ready, settled, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, books, shots, part] = process.argv.slice(2);
const documents = books.split(",");
const seen = new Observations();

// A new context that counts the layout shifts its pages make.
async function counted(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  await context.addInitScript(() => {
    window.zenipShifts = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.zenipShifts.push({ value: entry.value, at: entry.startTime });
    }).observe({ type: "layout-shift", buffered: true });
  });
  return context;
}

// The pictures of `page` wait from now until `release` is called.
async function holdPictures(page) {
  let release;
  const gate = new Promise((done) => (release = done));
  await page.route(/\/api\/file\/[^?]*\.png(\?|$)/, async (route) => {
    await gate;
    await route.continue();
  });
  return release;
}

const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// All the pictures of the page shown have come, and are laid out.
async function picturesIn(page) {
  await page.waitForFunction(() => [...document.querySelectorAll("#page img")].every((picture) => picture.complete), null, { timeout: 30000 });
  await frames(page);
}

// The page `key` read through once: drawn, its pictures come and laid out.
async function readOnce(page, address, key) {
  await page.goto(address);
  await settled(page, key, { restored: true });
  await picturesIn(page);
}

// A page chosen in the page list (in its drawer where the window is narrow).
async function choose(page, key) {
  if (await page.isVisible(".nav-button")) {
    await page.click(".nav-button");
    await page.waitForSelector('.book-screen[data-drawer="open"]', { timeout: 30000 });
  }
  await page.click(`.book-nav > .nav-list a.nav-page[data-page="${key}"]`);
}

// Where the block right under the page's first picture stands in the window.
const underPicture = (page) =>
  page.evaluate(() => {
    const node = document.querySelector("#page .page-content img")?.closest("[data-block]")?.nextElementSibling;
    return node === null || node === undefined ? null : { block: node.dataset.block, top: Math.round(node.getBoundingClientRect().top) };
  });

const shiftSince = (page, since) =>
  page.evaluate((since) => window.zenipShifts.filter((entry) => entry.at >= since).reduce((sum, entry) => sum + entry.value, 0), since);

const parts = {
  choose: async (width, height) => {
    const context = await counted(width, height);
    try {
      const book = documents.shift();
      const first = await context.newPage();
      await readOnce(first, `${url}/d/${book}/p/beta`, "beta");
      await first.close();
      // Another tab of the same browser: what was laid out is known, the pictures are
      // not in its memory.
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/p/alpha`);
      await settled(page, "alpha", { restored: true });
      const release = await holdPictures(page);
      await choose(page, "beta");
      await settled(page, "beta");
      const drawnAt = await underPicture(page);
      const waited = await page.evaluate(() => [...document.querySelectorAll("#page img")].some((picture) => !picture.complete));
      release();
      await picturesIn(page);
      const cameAt = await underPicture(page);
      await page.screenshot({ path: join(shots, `page-list-moves-choose-${width}x${height}.png`) });
      return {
        pictures_late: waited,
        text_stood: drawnAt !== null && cameAt?.block === drawnAt.block && Math.abs(cameAt.top - drawnAt.top) <= 2 ? true : { drawn_at: drawnAt, came_at: cameAt },
      };
    } finally {
      await context.close();
    }
  },

  back: async (width, height) => {
    const context = await counted(width, height);
    try {
      const page = await context.newPage();
      await readOnce(page, `${url}/d/${documents.shift()}/p/alpha`, "alpha");
      await page.evaluate(() => window.scrollTo(0, (document.documentElement.scrollHeight - innerHeight) * 0.6));
      await frames(page);
      const left = await placeShown(page, { keptBy: true });
      await choose(page, "beta");
      await settled(page, "beta");
      await page.reload();
      await settled(page, "beta", { restored: true });
      const release = await holdPictures(page);
      const since = await page.evaluate(() => performance.now());
      await page.goBack();
      await ready(page, "alpha");
      await frames(page);
      const drawn = await placeShown(page, { keptBy: true });
      release();
      await settled(page, "alpha");
      await picturesIn(page);
      const come = await placeShown(page, { keptBy: true });
      const shift = await shiftSince(page, since);
      await page.screenshot({ path: join(shots, `page-list-moves-back-${width}x${height}.png`) });
      const same = (place) => (place.block === left.block && Math.abs(place.below - left.below) <= 2 ? true : { left, place });
      return { drawn_at_the_place: same(drawn), kept_as_pictures_came: same(come), shift: shift < 0.05 ? true : { shift } };
    } finally {
      await context.close();
    }
  },
};

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, part, parts[part]);
