// Measures the pages' budget against a running zenip server holding the 1,000-page
// benchmark book and prints the figures. Usage:
//   node budget.mjs <web folder> <server url> <book id>
import { gzipSync } from "node:zlib";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
// Far pages lie apart from each other and from the next pages walked, so none was a
// neighbour fetched ahead; as many switches of each kind as there are far pages at most.
const farPages = [700, 300, 900, 150, 550, 820, 420, 960, 250, 640, 80, 480, 760, 340, 880, 200, 600, 40, 380, 980];
const switches = Math.min(farPages.length, Math.max(1, Number(process.env.ZENIP_BUDGET_SWITCHES ?? 5)));
const seen = new Observations();

// The script and styles the start page loads before anything else, compressed.
await seen.step("main_bytes_compressed", async () => {
  const html = await (await fetch(`${url}/`)).text();
  const assets = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)].map((match) => match[1]);
  let total = 0;
  for (const asset of assets) {
    const bytes = Buffer.from(await (await fetch(`${url}${asset}`)).arrayBuffer());
    total += gzipSync(bytes, { level: 9 }).length;
  }
  return { total, assets: assets.length };
});

const browser = await launch(webFolder);
try {
  // A first page in a context of its own starts the browser's renderer; the measured
  // page then starts with an empty cache of its own, as a new reader's would.
  const warmup = await browser.newContext();
  await (await warmup.newPage()).goto(`${url}/`);
  await warmup.close();
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  // When each page's own fetch left the browser (its moment on the wire, epoch ms), by page.
  const pageGetSent = new Map();
  page.on("requestfinished", (request) => {
    if (!request.url().endsWith("/api/rpc")) return;
    let asked;
    try {
      asked = JSON.parse(request.postData() ?? "{}");
    } catch {
      return;
    }
    if (asked.method !== "page.get" || typeof asked.params?.page !== "string") return;
    const timing = request.timing();
    pageGetSent.set(asked.params.page, timing.startTime + Math.max(0, timing.requestStart));
  });
  const shownAt = (key) =>
    page.evaluate((wanted) => {
      const marks = performance.getEntriesByName("zenip-page-shown").filter((mark) => mark.detail === wanted);
      return marks.length === 0 ? null : marks[marks.length - 1].startTime;
    }, key);

  // From the start of the navigation to the first page standing in the document.
  await seen.step("first_page_ms", async () => {
    await page.goto(`${url}/d/${book}`);
    await ready(page, "page-0000");
    return Math.round(await shownAt("page-0000"));
  });
  // Where the first page's time went, for review.
  await seen.step("first_page_parts", () =>
    page.evaluate(() => {
      const [navigation] = performance.getEntriesByType("navigation");
      const parts = { html: Math.round(navigation.responseEnd), ready: Math.round(navigation.domContentLoadedEventEnd) };
      for (const entry of performance.getEntriesByType("resource")) {
        const name = entry.name.replace(/^.*\/(assets|api)\//, "$1/");
        parts[name] = [Math.round(entry.startTime), Math.round(entry.responseEnd)];
      }
      return parts;
    }),
  );

  await page.waitForSelector('.book-nav a.nav-page[data-page="page-0999"]', { timeout: 30000 });
  // A switch starts from a page at rest: its diagrams drawn.
  const settled = () =>
    page.waitForFunction(() => document.querySelectorAll('.diagram[data-state="pending"]').length === 0, null, {
      timeout: 30000,
    });
  // From a click to its page's fetch leaving the browser, for the switches that fetch.
  const leaves = [];
  const switchBy = async (selector, key) => {
    await settled();
    const { start, origin } = await page.evaluate((target) => {
      const now = performance.now();
      document.querySelector(target).click();
      return { start: now, origin: performance.timeOrigin };
    }, selector);
    await ready(page, key);
    const sent = pageGetSent.get(key);
    if (sent !== undefined && sent >= origin + start - 1) leaves.push(Math.round(sent - (origin + start)));
    return Math.round((await shownAt(key)) - start);
  };

  // Five switches of each kind (ZENIP_BUDGET_SWITCHES); the budget holds for their
  // median, the slowest is reported beside it (the machine is shared, one slow frame is
  // noise).
  const figures = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return { median: sorted[Math.floor(sorted.length / 2)], slowest: sorted[sorted.length - 1], all: times };
  };
  const key = (n) => `page-${String(n).padStart(4, "0")}`;
  await seen.step("next_page_ms", async () => {
    const times = [];
    for (let n = 1; n <= switches; n += 1) times.push(await switchBy("nav.pager a.pager-next", key(n)));
    return figures(times);
  });
  await seen.step("far_page_ms", async () => {
    const times = [];
    for (const n of farPages.slice(0, switches)) {
      times.push(await switchBy(`.book-nav a.nav-page[data-page="${key(n)}"]`, key(n)));
    }
    return figures(times);
  });
  // Each far page is fetched at its click (no neighbour of the page left).
  await seen.step("page_get_leaves_ms", async () => {
    const sorted = [...leaves].sort((a, b) => a - b);
    return { median: sorted[Math.floor(sorted.length / 2)] ?? null, slowest: sorted.at(-1) ?? null, all: leaves };
  });
} finally {
  await browser.close();
}
seen.print();
