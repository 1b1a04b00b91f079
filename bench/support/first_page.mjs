// What the reader of a real-shaped book waits for, in zenip and in a static site of the
// same Markdown, in the same run: each page until it is still (the last frame in which
// the article's text, its position or height, the scroll, the fonts or the page
// changed, once 800 ms have followed it without change), read three ways: the first
// page in a fresh tab of a browser that has read the site before, the first page in a
// cold browser (a browser of its own, nothing cached; with the bytes it received and
// its requests until the page was still), and a reload half way down the page. The two
// sites take turns, each first by turns. Prints one JSON object: per site and way, the
// median and every figure. Usage:
//   node first_page.mjs <web folder> <zenip url> <book id> <static url> <page>...
// ZENIP_BENCH_REQUESTS=1 also lists, on stderr, every request of each cold first page as
// the browser's devtools saw it: when it was sent, its bytes as received, and whether it
// left before or after the page was still.
// ZENIP_BENCH_LAST=1 also lists, on stderr, what changed last on each page read and when.
import { Observations, launch, placeReported } from "../../tests/web/browser.mjs";

const [webFolder, zenipUrl, book, staticUrl, ...pages] = process.argv.slice(2);
const width = Number(process.env.ZENIP_BENCH_WIDTH ?? 1400);
const viewport = { width, height: 900 };
const stillFor = 800;
const seen = new Observations();
const listRequests = process.env.ZENIP_BENCH_REQUESTS === "1";

// The requests of a page from the devtools' network events: each one's start (ms from
// the first), its address and the bytes received for it.
const watchRequests = async (context, page) => {
  const session = await context.newCDPSession(page);
  const requests = new Map();
  let first;
  session.on("Network.requestWillBeSent", ({ requestId, request, timestamp }) => {
    first ??= timestamp;
    requests.set(requestId, { at: Math.round((timestamp - first) * 1000), url: request.url, body: request.postData ?? "", bytes: 0 });
  });
  session.on("Network.loadingFinished", ({ requestId, encodedDataLength }) => {
    const seen = requests.get(requestId);
    if (seen !== undefined) seen.bytes = encodedDataLength;
  });
  await session.send("Network.enable");
  return requests;
};

const printRequests = (site, key, still, requests) => {
  const lines = [...requests.values()].map(({ at, url, body, bytes }) => {
    const method = /"method":"([^"]+)"/.exec(body)?.[1];
    const name = new URL(url).pathname + (method === undefined ? "" : ` ${method}`);
    return `  ${String(at).padStart(6)} ms ${(bytes / 1024).toFixed(1).padStart(8)} KiB ${at <= still ? "before" : "after "} ${name}`;
  });
  const total = (after) => [...requests.values()].filter(({ at }) => (at > still) === after).reduce((sum, { bytes }) => sum + bytes, 0);
  process.stderr.write(
    `${site} ${key}: still at ${still} ms; before it ${(total(false) / 1024).toFixed(0)} KiB, after it ${(total(true) / 1024).toFixed(0)} KiB\n${lines.join("\n")}\n`,
  );
};

// Notes, frame by frame from the start of a load, the last moment anything the reader
// sees of the page changed, and what changed then (each look that changed, as it was and
// as it became).
const watchStill = () => {
  const still = { last: 0, shown: false, frames: 0, what: "" };
  window.zenipStill = still;
  const names = ["shown", "text length", "text", "top", "left", "height", "scroll x", "scroll y", "faces", "fonts", "address"];
  let before = "";
  let was = [];
  const frame = (now) => {
    const article = document.querySelector("#view article.page, article.static-page");
    const shown = article !== null && getComputedStyle(article).visibility !== "hidden";
    let looks = "none";
    if (article !== null) {
      const text = article.textContent ?? "";
      let hash = 2166136261;
      for (let at = 0; at < text.length; at += 1) hash = Math.imul(hash ^ text.charCodeAt(at), 16777619);
      const box = article.getBoundingClientRect();
      const faces = [...document.fonts].filter((face) => face.status === "loaded").length;
      const each = [shown, text.length, hash, box.top, box.left, box.height, scrollX, scrollY, faces, document.fonts.status, location.href].map(String);
      looks = each.join("|");
      if (looks !== before) {
        still.what = each
          .map((value, at) => (value === was[at] ? "" : `${names[at]} ${at === 2 || at === 10 ? "" : `${was[at] ?? "-"}→${value}`}`.trim()))
          .filter((change) => change !== "")
          .join(", ");
      }
      was = each;
    }
    if (looks !== before) {
      before = looks;
      still.last = now;
      if (article === null) still.what = "no article";
    }
    still.shown = shown;
    still.frames += 1;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

// Waits until the page has shown its article and stood still for `stillFor` ms; the
// moment of its last change, from the start of the navigation.
// What changed last on each page read, in the order read (printed with ZENIP_BENCH_LAST=1).
const lastChanges = [];
const untilStill = async (page, way) => {
  await page.waitForFunction(
    (quiet) => window.zenipStill?.shown === true && performance.now() - window.zenipStill.last >= quiet,
    stillFor,
    { timeout: 30000, polling: 50 },
  );
  const { last, what } = await page.evaluate(() => window.zenipStill);
  lastChanges.push(`${way} ${page.url()}: ${Math.round(last)} ms: ${what}`);
  return Math.round(last);
};

// The bytes the page received (as sent, compressed where the server compressed them)
// and its requests, from the navigation on.
const received = (page) =>
  page.evaluate(() => {
    const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
    return { bytes: entries.reduce((sum, entry) => sum + (entry.transferSize ?? 0), 0), requests: entries.length };
  });

const addressOf = (site, key) => (site === "zenip" ? `${zenipUrl}/d/${book}/p/${key}` : `${staticUrl}/${key}.html`);

// Scrolls half way down, waits until zenip holds the place (it notes it a moment after
// the scroll stops; a static page's browser keeps it itself), reloads: the reload's time.
const reloadMidPage = async (site, page, key) => {
  await page.evaluate(() => scrollTo(0, Math.round((document.documentElement.scrollHeight - innerHeight) / 2)));
  // Two frames: the parts of a long page that came near are laid out, and the block at the
  // top edge is the one that stays there.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const block = await page.evaluate(() => {
    const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
    const blocks = [...document.querySelectorAll("#view article.page [data-block]")];
    return blocks.find((node) => node.getBoundingClientRect().bottom > edge)?.dataset.block ?? null;
  });
  if (site === "zenip" && block !== null) await placeReported(page, book, key, block);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.reload();
  return untilStill(page, "reload");
};

const median = (values) => {
  const sorted = values.filter((value) => typeof value === "number").sort((a, b) => a - b);
  return sorted.length === 0 ? null : sorted[Math.floor((sorted.length - 1) / 2)];
};
const figures = { zenip: { cold: [], bytes: [], requests: [], tab: [], reload: [] }, static: { cold: [], bytes: [], requests: [], tab: [], reload: [] } };
const order = (at) => (at % 2 === 0 ? ["static", "zenip"] : ["zenip", "static"]);

// Cold browsers first: the reloads leave zenip a reading place, which a later first
// page of that page would go back to.
await seen.step("cold", async () => {
  for (const [at, key] of pages.entries()) {
    for (const site of order(at)) {
      const browser = await launch(webFolder);
      try {
        const context = await browser.newContext({ viewport });
        await context.addInitScript(watchStill);
        const page = await context.newPage();
        const sent = listRequests ? await watchRequests(context, page) : undefined;
        await page.goto(addressOf(site, key));
        const still = await untilStill(page, "cold");
        figures[site].cold.push(still);
        if (sent !== undefined) printRequests(site, key, still, sent);
        const { bytes, requests } = await received(page);
        figures[site].bytes.push(bytes);
        figures[site].requests.push(requests);
      } finally {
        await browser.close();
      }
    }
  }
  return figures.zenip.cold.length;
});

await seen.step("tabs", async () => {
  const browser = await launch(webFolder);
  try {
    const contexts = {};
    for (const site of ["zenip", "static"]) {
      const context = await browser.newContext({ viewport });
      await context.addInitScript(watchStill);
      // The browser has read the site before: a page other than those measured.
      const warm = await context.newPage();
      await warm.goto(addressOf(site, pages.at(-1) === pages[0] ? pages[0] : pages.at(-1)));
      await untilStill(warm, "warming");
      await warm.close();
      contexts[site] = context;
    }
    for (const [at, key] of pages.entries()) {
      for (const site of order(at)) {
        const page = await contexts[site].newPage();
        await page.goto(addressOf(site, key));
        figures[site].tab.push(await untilStill(page, "tab"));
        figures[site].reload.push(await reloadMidPage(site, page, key));
        await page.close();
      }
    }
  } finally {
    await browser.close();
  }
  return figures.zenip.tab.length;
});

for (const site of ["zenip", "static"]) {
  await seen.step(site, async () =>
    Object.fromEntries(Object.entries(figures[site]).flatMap(([name, values]) => [[`${name}_median`, median(values)], [name, values]])),
  );
}
if (process.env.ZENIP_BENCH_LAST === "1") process.stderr.write(`what changed last:\n${lastChanges.map((line) => `  ${line}`).join("\n")}\n`);
seen.print();
