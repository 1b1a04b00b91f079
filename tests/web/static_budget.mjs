// The pages beside a static page of the same text: against a running zenip server
// holding a book, each of `pages` is read in zenip and, in the same run, as a static
// file (its blocks' HTML in a plain page with the app's own style sheets, so the same
// text, fonts and pictures), served by a small server here that hands every other
// address to zenip. For each: the first page in a fresh tab (from the start of the
// navigation until the text stands in the document), a reload back to a place half way
// down (until the first frame that shows the block left at the top where it stood) and the layout-shift
// score of the load (its shifts summed until the page is at rest, as the browser
// reports them). For zenip's first page, where its time went: the moments the document
// came, its scripts had run and the text showed, and each call to the server made
// before the text showed, with the moments it left and was answered (Chromium's own
// timing of the requests). Each page is read ZENIP_BUDGET_ROUNDS times (15 unless
// told), zenip and the static page in turn, and each figure is the median of the
// rounds. Prints one JSON object. Usage:
//   node static_budget.mjs <web folder> <server url> <book id> <page>...
import { createServer } from "node:http";
import { Observations, launch, placeReported, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, ...pages] = process.argv.slice(2);
const rounds = Math.max(1, Number(process.env.ZENIP_BUDGET_ROUNDS ?? 15));
const seen = new Observations();

// Notes every frame from the start of a load: its moment, the scroll, and whether the
// page's text is in it; and sums the layout shifts the browser reports.
const watchFrames = () => {
  window.zenipFrames = [];
  window.zenipShift = 0;
  window.zenipShifts = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.hadRecentInput) continue;
      window.zenipShift += entry.value;
      window.zenipShifts += 1;
    }
  }).observe({ type: "layout-shift", buffered: true });
  // The block the reader left at the top (named before the reload) and how far it
  // stood below the view's top edge (the top bar's bottom, or the window's top).
  const wanted = window.sessionStorage.getItem("zenip-bench-place");
  const frame = () => {
    // The page's text: drawn by the pages, or by the server into the HTML until then.
    const text = document.querySelector('#page[data-state="ready"] .page-content, #view article.page[data-served] > .page-content, main.static-page');
    // Text kept unseen (waiting for its faces) is not shown yet.
    const shown = text !== null && getComputedStyle(text).visibility !== "hidden";
    let below = null;
    if (shown && wanted !== null) {
      const block = text.querySelector(`[data-block="${CSS.escape(wanted)}"]`);
      const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
      if (block !== null) below = Math.round(block.getBoundingClientRect().top - edge);
    }
    window.zenipFrames.push({ at: performance.now(), below, text: shown });
    if (window.zenipFrames.length < 2000) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

const staticPages = new Map();
const proxy = createServer(async (request, response) => {
  const address = new URL(request.url, "http://here");
  const own = staticPages.get(address.pathname);
  if (own !== undefined) {
    response.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
    response.end(own);
    return;
  }
  try {
    const answer = await fetch(`${url}${address.pathname}${address.search}`);
    const headers = {};
    for (const name of ["content-type", "cache-control", "etag"]) {
      const value = answer.headers.get(name);
      if (value !== null) headers[name] = value;
    }
    response.writeHead(answer.status, headers);
    response.end(Buffer.from(await answer.arrayBuffer()));
  } catch (error) {
    response.writeHead(502);
    response.end(String(error));
  }
});
await new Promise((done) => proxy.listen(0, "127.0.0.1", done));
const staticUrl = `http://127.0.0.1:${proxy.address().port}`;

const browser = await launch(webFolder);
try {
  const warmup = await browser.newContext();
  const warm = await warmup.newPage();
  await warm.goto(`${url}/d/${book}`);
  // The start page's style sheets: the static pages link the very same ones.
  const sheets = await warm.evaluate(() => [...document.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.getAttribute("href")));
  for (const key of pages) {
    const view = await rpc(warm, "page.get", { document: book, page: key, layers: true });
    const blocks = view.blocks.map((block) => `<div data-block="${block.key}">${block.html}</div>`).join("\n");
    staticPages.set(
      `/static/${key}.html`,
      `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">` +
        sheets.map((href) => `<link rel="stylesheet" href="${href}">`).join("") +
        `<title>${key}</title></head><body><div class="book-screen"><article class="page"><main class="static-page page-content">${blocks}</main></article></div></body></html>`,
    );
  }
  await warmup.close();

  const settle = async (page) => {
    await page.waitForFunction(() => document.querySelectorAll('.diagram[data-state="pending"]').length === 0, null, {
      timeout: 30000,
    });
    // Two frames more: shifts of the last drawing are reported by then.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  };
  // One load: the first page's moment, the place after a reload and the shifts of both.
  const measure = async (address, key, isStatic) => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    await context.addInitScript(watchFrames);
    const page = await context.newPage();
    const calls = [];
    const noteCall = (request) => {
      if (!request.url().endsWith("/api/rpc")) return;
      let method = "?";
      try {
        method = JSON.parse(request.postData() ?? "{}").method ?? "?";
      } catch {
        // Not a method call: named "?".
      }
      const timing = request.timing();
      calls.push({ method, start: timing.startTime, sent: timing.startTime + Math.max(0, timing.requestStart), end: timing.startTime + timing.responseEnd });
    };
    page.on("requestfinished", noteCall);
    await page.goto(address);
    if (isStatic) await page.waitForSelector("main.static-page");
    else await ready(page, key);
    const first = await page.evaluate(() => window.zenipFrames.find((frame) => frame.text)?.at ?? null);
    await settle(page);
    page.off("requestfinished", noteCall);
    const timeline = isStatic
      ? undefined
      : await page.evaluate(
          ([seenCalls, shownAt]) => {
            const [navigation] = performance.getEntriesByType("navigation");
            const at = (epoch) => Math.round(epoch - performance.timeOrigin);
            return {
              html: Math.round(navigation.responseEnd),
              scripts_run: Math.round(navigation.domContentLoadedEventEnd),
              text: Math.round(shownAt),
              calls_before_text: seenCalls
                .filter((call) => at(call.start) <= shownAt)
                .sort((a, b) => a.start - b.start)
                .map((call) => `${call.method} ${at(call.sent)}–${at(call.end)}`),
            };
          },
          [calls, first ?? Infinity],
        );
    const firstShift = await page.evaluate(() => window.zenipShift);
    // Half way down, at rest; zenip is given time to note the place (it reports it a
    // moment after the scroll stops), the static page keeps it as any page does.
    const target = await page.evaluate(() => {
      window.scrollTo(0, Math.round((document.documentElement.scrollHeight - window.innerHeight) / 2));
      const content = document.querySelector('#page .page-content, main.static-page');
      const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
      const block = [...content.querySelectorAll("[data-block]")].find((node) => node.getBoundingClientRect().bottom > edge);
      window.sessionStorage.setItem("zenip-bench-place", block.dataset.block);
      return Math.round(block.getBoundingClientRect().top - edge);
    });
    if (!isStatic) {
      await placeReported(page, book, key, await page.evaluate(() => window.sessionStorage.getItem("zenip-bench-place")));
    }
    await page.reload();
    await page.waitForFunction(
      (wanted) => window.zenipFrames.some((frame) => frame.below !== null && Math.abs(frame.below - wanted) <= 2),
      target,
      { timeout: 30000 },
    );
    const back = await page.evaluate((wanted) => {
      const frames = window.zenipFrames;
      const shown = frames.find((frame) => frame.text);
      const placed = frames.find((frame) => frame.below !== null && Math.abs(frame.below - wanted) <= 2);
      // Where the block stood in the first frame with the text, beside where it was left.
      return { at: placed.at, on_first_frame: shown === placed, first_below: shown.below, left_below: wanted };
    }, target);
    await settle(page);
    const reloadShift = await page.evaluate(() => window.zenipShift);
    await context.close();
    return {
      ...(timeline === undefined ? {} : { first_page_timeline: timeline }),
      first_ms: first === null ? null : Math.round(first),
      reload_ms: Math.round(back.at),
      place_on_first_frame: back.on_first_frame,
      block_below_edge: { left: back.left_below, first_frame: back.first_below },
      shift_first: Number(firstShift.toFixed(4)),
      shift_reload: Number(reloadShift.toFixed(4)),
    };
  };
  // Each page read `rounds` times, zenip and the static page in turn, so that what the
  // machine does beside the run falls on both alike; each figure is the median of its
  // rounds, each shift score the worst, and the place counts as on the first frame only
  // when it was in every round.
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const combine = (runs) => {
    const firsts = runs.map((run) => run.first_ms ?? Infinity);
    const middle = runs[firsts.indexOf(median(firsts))];
    return {
      ...(middle.first_page_timeline === undefined ? {} : { first_page_timeline: middle.first_page_timeline }),
      first_ms: median(firsts),
      reload_ms: median(runs.map((run) => run.reload_ms)),
      place_on_first_frame: runs.every((run) => run.place_on_first_frame),
      block_below_edge: middle.block_below_edge,
      shift_first: Math.max(...runs.map((run) => run.shift_first)),
      shift_reload: Math.max(...runs.map((run) => run.shift_reload)),
      rounds: runs.map((run) => `${run.first_ms} ${run.reload_ms} ${run.shift_first} ${run.shift_reload}`),
    };
  };
  for (const key of pages) {
    const runs = { static: [], zenip: [] };
    const readStatic = async () => runs.static.push(await measure(`${staticUrl}/static/${key}.html`, key, true));
    const readZenip = async () => runs.zenip.push(await measure(`${url}/d/${book}/p/${key}`, key, false));
    // Which goes first turns each round, so that neither is always the one read right
    // after the other.
    const round = async (at) => {
      for (const read of at % 2 === 0 ? [readStatic, readZenip] : [readZenip, readStatic]) await read();
    };
    await seen.step(`rounds_${key}`, async () => {
      for (let at = 0; at < rounds; at += 1) await round(at);
      return runs.zenip.length;
    });
    if (runs.static.length === 0 || runs.zenip.length === 0) continue;
    await seen.step(`static_${key}`, async () => combine(runs.static));
    await seen.step(`zenip_${key}`, async () => combine(runs.zenip));
  }
} finally {
  await browser.close();
  proxy.close();
}
seen.print();
