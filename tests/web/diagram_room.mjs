// A page's diagrams keep the room they will take from the page's first frame, in a
// browser opened cold (a new context: no heights kept from an earlier drawing), at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: the page's layout shift, as the
// browser reports it ('layout-shift' entries not made by the reader's input, from the
// page's start), stays low while its diagrams are drawn. Mermaid's script is held back
// (page.route) until the pages have taken the page over, so the diagrams are drawn after
// the text every time. `part` says where the reader stands:
//   top     the page opened by its address, read from its top
//   placed  the page opened where a reading was left, half way down among the
//           diagrams: the block left at stays where it was put as they are drawn, and
//           nothing in view shifts from then on
// Usage: node diagram_room.mjs <web folder> <server url> <book ids, comma-separated> <screenshots> <part>
import { join } from "node:path";
import { Observations, launch, rpcOrThrow, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, books, shots, part] = process.argv.slice(2);
const documents = books.split(",");
const key = "flows";
// The block a reading is left at: the paragraph right under the third diagram.
const leftAt = "part-2/2";
const seen = new Observations();
// Below this the page holds still to the eye (the browser's own measure calls 0.1 good).
const still = 0.05;

async function coldPage(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  await context.addInitScript(() => {
    window.zenipShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zenipShift += entry.value;
    }).observe({ type: "layout-shift", buffered: true });
  });
  const page = await context.newPage();
  let release;
  const gate = new Promise((done) => (release = done));
  await page.route(/\/assets\/mermaid\.core-[^/]*\.js$/, async (route) => {
    await gate;
    await route.continue();
  });
  return { context, page, release };
}

const settledFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Where the block `key` stands from the window's top.
const topOf = (page, block) =>
  page.evaluate((block) => Math.round(document.querySelector(`article.page [data-block="${block}"]`)?.getBoundingClientRect().top ?? NaN), block);

async function opened(width, height, book) {
  const { context, page, release } = await coldPage(width, height);
  await page.goto(`${url}/d/${book}/p/${key}`);
  await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
  await settledFrames(page);
  return { context, page, release };
}

async function drawn(page) {
  await page.waitForFunction(
    () => Array.from(document.querySelectorAll("#page .diagram")).every((place) => place.dataset.state === "drawn"),
    null,
    { timeout: 30000 },
  );
  await settledFrames(page);
}

const parts = {
  top: async (width, height) => {
    const { context, page, release } = await opened(width, height, documents.shift());
    try {
      release();
      await drawn(page);
      const shift = await page.evaluate(() => window.zenipShift);
      await page.screenshot({ path: join(shots, `diagram-room-top-${width}x${height}.png`) });
      return { still: shift < still ? true : { layout_shift: Number(shift.toFixed(3)) } };
    } finally {
      await context.close();
    }
  },

  placed: async (width, height) => {
    const book = documents.shift();
    await rpcOrThrow(url, "document.reading", { target: book, reading: { page: key, place: { block: leftAt, share: 0 }, scroll: 0, at: new Date().toISOString() } });
    const { context, page, release } = await opened(width, height, book);
    try {
      const before = await topOf(page, leftAt);
      const inView = before >= 0 && before < height;
      // What moved as the pages took the page over is not the diagrams' doing.
      await page.evaluate(() => (window.zenipShift = 0));
      release();
      await drawn(page);
      const after = await topOf(page, leftAt);
      const shift = await page.evaluate(() => window.zenipShift);
      await page.screenshot({ path: join(shots, `diagram-room-placed-${width}x${height}.png`) });
      return {
        in_view: inView ? true : { top: before },
        kept: Math.abs(after - before) <= 2 ? true : { before, after },
        still: shift < still ? true : { layout_shift: Number(shift.toFixed(3)) },
      };
    } finally {
      await context.close();
    }
  },
};

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, part, parts[part]);
