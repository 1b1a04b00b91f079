// The top bar's first frame on a first visit, in a new browser (nothing kept), at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, in a session with agents and a
// conversation: the pages' script is held back (page.route) until the first frame has
// shown in the faces, the bar measured then and once every box has had its word and the
// room held for them is let go, and the layout shift of the load summed from the frame
// after that first one (entries without the reader's input). `page` opens a page's
// address, which the server draws into the HTML; `home` the book's own address, whose
// page the pages choose; `thread` a conversation's address, the agent's question about
// the page, opened in the conversations panel, in a browser whose processor is slowed
// as a busy machine's (the page, the panel and the panel's boxes came in frames of
// their own there). `late_faces` holds the faces' files back until a first frame
// has shown, drawn in the fallback face, as a busy machine brought them after the style
// sheet: their first frame is the one that draws them. The books of the second list
// (`one_row_`) have badges whose words fit beside the tabs where the window has no
// margin for the boxes (900), those of the first do not (their bar takes a row more
// there); on a phone every badge stands under the tabs. Each load also says how many rows
// the bar ended in and which of its controls stood covered at their middle; a load that
// shifted more says what moved, where from and where to, and when.
// Usage: node first_visit_bar.mjs <web folder> <server url> <book ids, comma-separated> <one-row book ids> <page> <screenshots> <zenip> <home>
import { join } from "node:path";
import { Observations, launch, ready, rpcOrThrow, waitingPermissionRequest, windowSizes } from "./browser.mjs";

const [webFolder, url, books, oneRowBooks, key, shots, zenip, zenipHome] = process.argv.slice(2);
const documents = books.split(",");
const oneRowDocuments = oneRowBooks.split(",");
const seen = new Observations();
const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const barHeight = (page) => page.evaluate(() => Math.round(document.querySelector(".top-bar").getBoundingClientRect().height));

// The bar's height in the first frame drawn in the faces, as that frame is painted (read
// once it has been: what its own layout calls for after the frame's callbacks counts);
// the shift is summed from the next frame on (the faces' own, of the text in the
// fallback face, is not the boxes'). Asked at each frame's start, before its layout: a
// face that came between two frames is first laid out in the frame that finds it (asked
// between frames, as a busy machine's timing had it, the next was that first frame).
async function barInFaces(page) {
  await page.evaluate(() => {
    const frame = () => {
      if (!document.fonts.check('1em "Plus Jakarta Sans Latin"')) {
        requestAnimationFrame(frame);
        return;
      }
      setTimeout(() => (window.zenipBarInFaces = Math.round(document.querySelector(".top-bar").getBoundingClientRect().height)));
      requestAnimationFrame(() => (window.zenipShiftFrom = performance.now()));
    };
    requestAnimationFrame(frame);
  });
  return (await page.waitForFunction(() => window.zenipBarInFaces, null, { timeout: 30000 })).jsonValue();
}

// The bar's controls not shown at their middle (something else there), by their words.
const coveredControls = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".top-bar a, .top-bar button, .top-bar #connection")]
      .filter((node) => node.getClientRects().length > 0 && node.getBoundingClientRect().width > 0)
      .filter((node) => {
        const box = node.getBoundingClientRect();
        const x = box.left + box.width / 2;
        const y = box.top + box.height / 2;
        if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return true;
        const there = document.elementFromPoint(x, y);
        return there === null || !(there === node || node.contains(there));
      })
      .map((node) => node.getAttribute("aria-label") ?? node.textContent.trim()),
  );

// `at`: "page", "home" or "thread", the address opened.
async function firstVisit(width, height, at, lateFaces, list = documents, name = "") {
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.zenipShifts = [];
      new PerformanceObserver((list) => {
        const named = (node) =>
          node === null ? "?" : node.nodeType !== 1 ? `${named(node.parentElement)}>text` : `${node.localName}${node.id ? `#${node.id}` : ""}${[...node.classList].map((name) => `.${name}`).join("")}`;
        const box = (rect) => [rect.x, rect.y, rect.width, rect.height].map(Math.round).join(",");
        for (const entry of list.getEntries()) {
          if (entry.hadRecentInput) continue;
          const sources = entry.sources.map((source) => `${named(source.node ?? null)} ${box(source.previousRect)} -> ${box(source.currentRect)}`);
          window.zenipShifts.push([entry.startTime, entry.value, sources]);
        }
      }).observe({ type: "layout-shift", buffered: true });
    });
    let release;
    const gate = new Promise((done) => (release = done));
    await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
      await gate;
      await route.continue();
    });
    let releaseFaces = () => undefined;
    if (lateFaces) {
      const faces = new Promise((done) => (releaseFaces = done));
      await page.route(/\.woff2$/, async (route) => {
        await faces;
        await route.continue();
      });
    }
    if (at === "thread") {
      // As on a busy machine: the page and the conversations panel come in frames of
      // their own, the panel's boxes one by one.
      const cdp = await context.newCDPSession(page);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 6 });
    }
    const book = list.shift();
    let rest = at === "home" ? "" : `/p/${key}`;
    if (at === "thread") rest = `/c/${(await rpcOrThrow(url, "comment.list", { document: book, include_resolved: true }))[0].id}`;
    // A module script holds DOMContentLoaded back: the load is followed from its start.
    await page.goto(`${url}/d/${book}${rest}`, { waitUntil: "commit" });
    // The first frame has reached the screen.
    await page.waitForFunction(() => performance.getEntriesByType("paint").length > 0, null, { timeout: 30000 });
    releaseFaces();
    const first = await barInFaces(page);
    release();
    await ready(page, key);
    // Every box has spoken: the agents drawn, the conversations' button, the room let go.
    await page.waitForFunction(
      () =>
        [".agent-panel", ".zc-toggle"].every((selector) => document.querySelector(selector)?.closest("[hidden]") === null) &&
        document.documentElement.dataset.floatHeld === undefined,
      null,
      { timeout: 30000 },
    );
    await frames(page);
    const last = await barHeight(page);
    const rows = await page.evaluate(() => document.querySelector(".top-bar").dataset.rows ?? "one");
    const covered = await coveredControls(page);
    // The shifts counted, each with its time and what moved (where from, where to).
    const counted = await page.evaluate(() => window.zenipShifts.filter(([at]) => at >= (window.zenipShiftFrom ?? 0)));
    const shift = counted.reduce((sum, [, value]) => sum + value, 0);
    await page.screenshot({ path: join(shots, `first-visit-bar-${name}${at}${lateFaces ? "-late-faces" : ""}-${width}x${height}.png`) });
    return {
      bar_kept: Math.abs(first - last) <= 1 ? true : { first, last },
      small_shift:
        shift < 0.05
          ? true
          : { shift: Math.round(shift * 1000) / 1000, entries: counted.map(([at, value, sources]) => ({ at: Math.round(at), value: Math.round(value * 1000) / 1000, sources })) },
      rows,
      controls_clear: covered.length === 0 ? true : covered,
    };
  } finally {
    await context.close();
  }
}

// The one-row books' requests waiting, on the phone's of each round (the fifth) alone:
// three badges whose words fit a row under the tabs there.
const phoneRequests = [4, 9, 14, 19, 24, 29].map((index) => waitingPermissionRequest(zenip, zenipHome, `w1:p${index}`));
const browser = await launch(webFolder);
try {
  for (const [part, at, lateFaces, list, name] of [
    ["page", "page", false, documents, ""],
    ["home", "home", false, documents, ""],
    ["thread", "thread", false, documents, ""],
    ["page_late_faces", "page", true, documents, ""],
    ["home_late_faces", "home", true, documents, ""],
    ["thread_late_faces", "thread", true, documents, ""],
    ["one_row_page", "page", false, oneRowDocuments, "one-row-"],
    ["one_row_home", "home", false, oneRowDocuments, "one-row-"],
    ["one_row_thread", "thread", false, oneRowDocuments, "one-row-"],
    ["one_row_page_late_faces", "page", true, oneRowDocuments, "one-row-"],
    ["one_row_home_late_faces", "home", true, oneRowDocuments, "one-row-"],
    ["one_row_thread_late_faces", "thread", true, oneRowDocuments, "one-row-"],
  ]) {
    for (const [width, height] of windowSizes) await seen.step(`${part}_${width}x${height}`, () => firstVisit(width, height, at, lateFaces, list, name));
  }
} finally {
  for (const request of phoneRequests) await request.end();
  await browser.close();
  seen.print();
}
