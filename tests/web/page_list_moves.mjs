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
//   still   a page chosen in the page list whose diagram, far below the view, is drawn
//           after it: what the window shows once the diagram is drawn is the very
//           picture of the first frame that showed the page (no change on screen of
//           nothing); at the widths whose page list stands beside the text (a drawer
//           folds away after the choice)
// Usage: node page_list_moves.mjs <web folder> <server url> <book ids, comma-separated> <screenshots> <part>
import { join } from "node:path";
import { Observations, launch, placeShown, ready, settled, stepInEachWindow, windowSizes } from "./browser.mjs";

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

// The pixels of two PNG pictures told apart in a page of the browser's own: how many
// differ, and the box around them.
async function pixelsApart(context, one, other) {
  const judge = await context.newPage();
  try {
    return await judge.evaluate(async ([one, other]) => {
      const pixels = async (data) => {
        const picture = new Image();
        picture.src = `data:image/png;base64,${data}`;
        await picture.decode();
        const canvas = new OffscreenCanvas(picture.width, picture.height);
        const pen = canvas.getContext("2d");
        pen.drawImage(picture, 0, 0);
        return { width: picture.width, height: picture.height, data: pen.getImageData(0, 0, picture.width, picture.height).data };
      };
      const [a, b] = await Promise.all([pixels(one), pixels(other)]);
      if (a.width !== b.width || a.height !== b.height) return { sizes: [a.width, a.height, b.width, b.height] };
      let count = 0;
      const box = [a.width, a.height, -1, -1];
      for (let at = 0; at < a.data.length; at += 4) {
        if (a.data[at] === b.data[at] && a.data[at + 1] === b.data[at + 1] && a.data[at + 2] === b.data[at + 2]) continue;
        count += 1;
        const x = (at / 4) % a.width;
        const y = Math.floor(at / 4 / a.width);
        box[0] = Math.min(box[0], x);
        box[1] = Math.min(box[1], y);
        box[2] = Math.max(box[2], x);
        box[3] = Math.max(box[3], y);
      }
      return count === 0 ? 0 : { count, box };
    }, [one, other]);
  } finally {
    await judge.close();
  }
}

parts.still = async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/d/${documents.shift()}/p/one`);
    await settled(page, "one", { restored: true });
    // Every frame put on screen from here on, as the devtools' screencast sends them.
    const devtools = await context.newCDPSession(page);
    const shown = [];
    devtools.on("Page.screencastFrame", ({ sessionId, metadata, data }) => {
      devtools.send("Page.screencastFrameAck", { sessionId }).catch(() => undefined);
      shown.push({ at: metadata.timestamp * 1000, data });
    });
    await devtools.send("Page.startScreencast", { format: "png", maxWidth: width, maxHeight: height });
    await choose(page, "two");
    await settled(page, "two");
    await page.waitForSelector('#page[data-page="two"] .diagram[data-state="drawn"]', { timeout: 30000 });
    await frames(page);
    const drawnAt = await page.evaluate(() => {
      const marks = performance.getEntriesByName("zenip-page-shown").filter((mark) => mark.detail === "two");
      return performance.timeOrigin + marks[marks.length - 1].startTime;
    });
    const diagramBelow = await page.evaluate(() => document.querySelector("#page .diagram").getBoundingClientRect().top > innerHeight);
    const first = shown.find((frame) => frame.at >= drawnAt);
    const { data: now } = await devtools.send("Page.captureScreenshot", { format: "png" });
    await devtools.send("Page.stopScreencast");
    await page.screenshot({ path: join(shots, `page-list-moves-still-${width}x${height}.png`) });
    const apart = first === undefined ? "no frame showed the page" : await pixelsApart(context, first.data, now);
    return { diagram_below: diagramBelow, unchanged: apart === 0 ? true : apart };
  } finally {
    await context.close();
  }
};

const browser = await launch(webFolder);
// Where the page list is a drawer (900 px and a phone's), it folds away after the
// choice, a change on screen of its own.
await stepInEachWindow(browser, seen, part, parts[part], part === "still" ? windowSizes.filter(([width]) => width > 900) : windowSizes);
