// The room the top bar and the floating boxes take stands in the page the server drew,
// before the pages' script has come, at 1400x900, 1280x720, 1920x1080, 900x900 and
// 390x844, in a session with agents, a conversation and a request waiting for the
// human: on a first visit in a new browser, which kept nothing (the room the server
// says the boxes will take), and on the reader's return (the page read once at that
// width: the room they took then). Each load holds the pages' script back
// (page.route) until the served page has shown. The top bar's height and the room the
// boxes leave the contents column beside the text are measured in the served frame and
// once the pages drew the boxes, and the layout shift of the whole load is summed
// (entries without the reader's input).
// Usage: node first_frame_room.mjs <web folder> <server url> <book ids, comma-separated> <page> <zenip> <home> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready, waitingPermissionRequest, windowSizes as sizes } from "./browser.mjs";

const [webFolder, url, books, key, zenip, home, shots] = process.argv.slice(2);
const documents = books.split(",");
const seen = new Observations();

// The top bar's height, and the lowest the contents column beside the text may reach
// (the boxes in the margin stand below it), or null where it does not show.
const look = () => {
  const bar = document.querySelector(".top-bar").getBoundingClientRect();
  const contents = document.querySelector("#view .book-screen > .toc-slot");
  const shows = contents !== null && contents.getClientRects().length > 0;
  const end = shows ? Math.round(contents.getBoundingClientRect().top + parseFloat(getComputedStyle(contents).maxHeight)) : null;
  return { bar: Math.round(bar.height), contents_end: end, place: document.querySelector(".float-dock")?.dataset.place ?? null };
};

// Every box has had its word: the agents drawn, the request waiting, the conversations' button.
const boxesDrawn = (page) =>
  page.waitForFunction(
    () => ["#waiting-for-you .zp-request, #waiting-for-you [data-request]", ".agent-panel", ".zc-toggle"].every((selector) => {
      const node = document.querySelector(selector);
      return node !== null && node.closest("[hidden]") === null;
    }),
    null,
    { timeout: 30000 },
  );
const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// One load of the page with the pages' script held back until the served page has
// shown: what the served frame and the drawn page measure, and the load's layout shift.
async function heldLoad(context, index, width, name) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.zenipShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zenipShift += entry.value;
    }).observe({ type: "layout-shift", buffered: true });
  });
  let release;
  const gate = new Promise((done) => (release = done));
  await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
    await gate;
    await route.continue();
  });
  await page.goto(`${url}/d/${documents[index]}/p/${key}`);
  await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
  await frames(page);
  const served = await page.evaluate(look);
  await page.screenshot({ path: join(shots, `${name}_${width}_served.png`) });
  release();
  await ready(page, key);
  await boxesDrawn(page);
  await frames(page);
  const drawn = await page.evaluate(look);
  const shift = await page.evaluate(() => window.zenipShift);
  await page.screenshot({ path: join(shots, `${name}_${width}_drawn.png`) });
  const near = (a, b) => a !== null && b !== null && Math.abs(a - b) <= 3;
  return {
    measured: { served, drawn, shift: Math.round(shift * 1000) / 1000 },
    kept: { bar_kept: near(served.bar, drawn.bar), contents_kept: served.contents_end === drawn.contents_end || near(served.contents_end, drawn.contents_end), small_shift: shift < 0.05 },
  };
}

const requests = documents.map((_, index) => waitingPermissionRequest(zenip, home, `w1:p${index}`));
const browser = await launch(webFolder);
try {
  for (const [index, [width, height]] of sizes.entries()) {
    // A first visit, in a browser that never showed a page of these: nothing kept.
    await seen.step(`first_visit_${width}x${height}`, async () => {
      const context = await browser.newContext({ viewport: { width, height } });
      try {
        const { measured, kept } = await heldLoad(context, index, width, "first_visit_room");
        seen.seen[`measured_first_visit_${width}x${height}`] = measured;
        return kept;
      } finally {
        await context.close();
      }
    });
    await seen.step(`room_${width}x${height}`, async () => {
      const context = await browser.newContext({ viewport: { width, height } });
      try {
        // The first reading at this width, left at rest.
        const first = await context.newPage();
        await first.goto(`${url}/d/${documents[index]}/p/${key}`);
        await ready(first, key);
        await boxesDrawn(first);
        // The room the boxes took is kept once they have all spoken.
        await first.waitForFunction((width) => (JSON.parse(localStorage.getItem("zenip-float-room") ?? "[]") ?? []).some?.((room) => room.width === width), width, { timeout: 30000 }).catch(() => undefined);
        await first.close();
        const { measured, kept } = await heldLoad(context, index, width, "first_frame_room");
        // What was measured, for the failure's message.
        seen.seen[`measured_${width}x${height}`] = measured;
        return kept;
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
  for (const request of requests) await request.end();
}
seen.print();
