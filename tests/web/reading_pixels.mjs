// A reload back to the place left, to the pixel, at 1400, 900 and 390 px: a heading
// left 5 px scrolled past the top bar's edge comes back 5 px past it, in the first
// frame that shows the page's text (not first at the top and then moved), stays there
// once the page is at rest, and the load's layout shifts stay small. Prints what each
// step saw. Usage: node reading_pixels.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt, ready, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();

// Every frame from the start of a load: the heading's distance below the top bar's
// edge while the page's text stands; and the layout shifts the browser reports.
const watchFrames = () => {
  window.zenipFrames = [];
  window.zenipShift = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zenipShift += entry.value;
  }).observe({ type: "layout-shift", buffered: true });
  const frame = () => {
    const heading = [...document.querySelectorAll('#page[data-state="ready"] h2')].find((node) => node.textContent.includes("Part 17"));
    const bar = document.querySelector(".top-bar");
    if (heading !== undefined && bar !== null) {
      const block = heading.closest("[data-block]");
      window.zenipFrames.push(Math.round(block.getBoundingClientRect().top - bar.getBoundingClientRect().bottom));
    }
    if (window.zenipFrames.length < 600) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`reload_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/long`, width, { height: 700 });
      await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
      // The page's reports of its place, counted as their answers come back.
      let reports = 0;
      const told = [];
      page.on("requestfinished", (request) => {
        if (!(request.postData() ?? "").includes('"document.reading"')) return;
        reports += 1;
        for (const waiter of told.splice(0)) waiter();
      });
      const left = await page.evaluate(() => {
        const heading = [...document.querySelectorAll("#page h2")].find((node) => node.textContent.includes("Part 17"));
        const block = heading.closest("[data-block]");
        const edge = () => document.querySelector(".top-bar").getBoundingClientRect().bottom;
        window.scrollBy(0, block.getBoundingClientRect().top - edge() + 5);
        return { block: block.dataset.block, below: Math.round(block.getBoundingClientRect().top - edge()) };
      });
      // The page reports the place it was left at; the reload reads it back from the server.
      for (;;) {
        const before = reports;
        const reading = (await rpc(page, "document.get", { target: book })).reading;
        if (reading?.page === "long" && reading.place?.block === left.block) break;
        while (reports === before) await new Promise((done) => told.push(done));
      }
      await context.addInitScript(watchFrames);
      await page.reload();
      await ready(page, "long");
      await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
      // At rest: the conversations' badge and the channel's word in the bar.
      await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const { frames, shift, atRest } = await page.evaluate(() => {
        const heading = [...document.querySelectorAll("#page h2")].find((node) => node.textContent.includes("Part 17"));
        const block = heading.closest("[data-block]");
        return {
          frames: window.zenipFrames,
          shift: window.zenipShift,
          atRest: Math.round(block.getBoundingClientRect().top - document.querySelector(".top-bar").getBoundingClientRect().bottom),
        };
      });
      await context.close();
      return {
        left: left.below,
        first_frame: frames[0] ?? null,
        at_rest: atRest,
        shift_at_most_0_05: shift <= 0.05,
      };
    });
  }
} finally {
  await browser.close();
}
seen.print();
