// What the reader of a real-shaped book waits for, in zenip and in a static site of the
// same Markdown, in the same run: each page until it is still (the last frame put on
// screen that differs from the one before it, once 800 ms have followed it with no new
// one and no change of the article; beside it, the article's own last change: the last
// frame in which its text, its position or height, the scroll, the fonts or the page
// changed), read three ways: the first
// page in a fresh tab of a browser that has read the site before, the first page in a
// cold browser (a browser of its own, nothing cached; with the bytes it received and
// its requests until the page was still), a reload half way down the page (three times,
// ZENIP_BENCH_RELOADS; a page that draws a diagram also at its first diagram), and then a
// move by the list of pages to the page after it (the tab's first). The two
// sites take turns, each first by turns. Prints one JSON object: per site and way, the
// median and every figure. Usage:
//   node first_page.mjs <web folder> <zenip url> <book id> <static url> <warming page> <page>... [-- <diagram page>...]
// (the warming page: one read before the fresh tabs, not among those measured)
// ZENIP_BENCH_REQUESTS=1 also lists, on stderr, every request of each cold first page as
// the browser's devtools saw it: when it was sent, its bytes as received, and whether it
// left before or after the page was still.
// ZENIP_BENCH_LAST=1 also lists, on stderr, what changed last on each page read and when.
import { Observations, launch, placeReported } from "../../tests/web/browser.mjs";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [webFolder, zenipUrl, book, staticUrl, warming, ...listed] = process.argv.slice(2);
// The pages after "--" draw a diagram: figured on their own as well, and read besides
// where they are not among the pages before it.
const split = listed.indexOf("--");
const spread = split < 0 ? listed : listed.slice(0, split);
const drawing = split < 0 ? [] : listed.slice(split + 1);
const pages = [...spread, ...drawing.filter((key) => !spread.includes(key))];
const width = Number(process.env.ZENIP_BENCH_WIDTH ?? 1400);
const viewport = { width, height: 900 };
const stillFor = 800;
// A count that is not one (empty, a word) falls back to three, never to no reload.
const reloads = Math.max(1, Number.parseInt(process.env.ZENIP_BENCH_RELOADS ?? "", 10) || 3);
const seen = new Observations();
const listRequests = process.env.ZENIP_BENCH_REQUESTS === "1";
// ZENIP_BENCH_FRAMES=<folder>: every frame of the screen is written there, to look at.
const framesFolder = process.env.ZENIP_BENCH_FRAMES;
if (framesFolder !== undefined) mkdirSync(framesFolder, { recursive: true });
let framesWritten = 0;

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

// Every frame the browser put on screen that differs from the one before, as the
// devtools' screencast sees them: the wall clock (ms) of each. The screencast sends a
// frame whenever the page painted, the same pixels again too (those are left out: the
// same pixels give the same picture), and waits for each to be taken before it sends the
// next, so it is taken at once.
const watchScreen = async (context, page) => {
  const session = await context.newCDPSession(page);
  const screen = { frames: [] };
  session.on("Page.screencastFrame", ({ sessionId, metadata, data }) => {
    session.send("Page.screencastFrameAck", { sessionId }).catch(() => undefined);
    // A frame painted anew the same as the one before shows no change.
    if (data === screen.shown) return;
    screen.shown = data;
    screen.frames.push(metadata.timestamp * 1000);
    if (framesFolder !== undefined) {
      writeFileSync(join(framesFolder, `${String(framesWritten).padStart(4, "0")}-${Math.round(metadata.timestamp * 1000) % 100000}.png`), Buffer.from(data, "base64"));
      framesWritten += 1;
    }
  });
  // Written out, frames are pictures to look at; else as cheap to make as they come.
  const looks = framesFolder === undefined ? { format: "jpeg", quality: 20 } : { format: "png" };
  await session.send("Page.startScreencast", { ...looks, maxWidth: Math.round(viewport.width / 2), maxHeight: Math.round(viewport.height / 2) });
  return screen;
};

// Waits until the page has shown its article, nothing of it has changed for `stillFor` ms
// and no frame has come to the screen for as long; the moment of the last change on
// screen (the last frame), from the start of the navigation, and of the article's.
// What changed last on each page read, in the order read (printed with ZENIP_BENCH_LAST=1).
const lastChanges = [];
const untilStill = async (page, way, screen) => {
  const start = Date.now();
  for (;;) {
    const seen = await page
      .evaluate(() => ({
        ...window.zenipStill,
        now: performance.now(),
        origin: performance.timeOrigin,
        painted: performance.getEntriesByName("first-paint")[0]?.startTime,
      }))
      .catch(() => undefined);
    if (seen?.shown === true && seen.now - seen.last >= stillFor) {
      const frames = screen.frames.filter((at) => at >= seen.origin);
      const lastFrame = frames.length === 0 ? seen.origin : frames[frames.length - 1];
      if (seen.painted !== undefined && Date.now() - lastFrame >= stillFor) {
        // A reload that paints the very pixels shown before it changes nothing on screen:
        // its first paint is then when it stood.
        const onScreen = Math.round(Math.max(lastFrame - seen.origin, seen.painted));
        lastChanges.push(`${way} ${page.url()}: article ${Math.round(seen.last)} ms: ${seen.what}; screen ${onScreen} ms, ${frames.length} frames`);
        return { screen: onScreen, article: Math.round(seen.last) };
      }
    }
    if (Date.now() - start > 30000) throw new Error(`${page.url()} was not still in 30 s`);
    await new Promise((done) => setTimeout(done, 50));
  }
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
// `atDiagram`: at the page's first diagram instead, its top a little under the window's
// top (the top bar's height on both sites), where its drawing is what the reader waits for.
const reloadMidPage = async (site, page, key, screen, atDiagram = false) => {
  await page.evaluate((atDiagram) => {
    const diagram = atDiagram ? document.querySelector("#view article.page .diagram, article.static-page .mermaid") : null;
    if (diagram === null) scrollTo(0, Math.round((document.documentElement.scrollHeight - innerHeight) / 2));
    else scrollTo(0, Math.round(scrollY + diagram.getBoundingClientRect().top - 100));
  }, atDiagram);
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
  return untilStill(page, "reload", screen);
};

// Clicks the row of the page after the one shown in the site's list of pages, as the
// reader does, and waits until the page it leads to is still: the time from the click to
// the last change on screen, and to the article's. zenip draws the page in the same
// document, the static site loads its page whole.
const moveByList = async (site, page, screen) => {
  const leads = await page.evaluate((zenip) => {
    const rows = [...document.querySelectorAll(zenip ? ".nav-slot a.nav-page" : "nav.sidebar a")];
    const current = rows.findIndex((row) => row.hasAttribute("aria-current"));
    const next = rows[current + 1];
    if (current < 0 || next === undefined) return null;
    window.zenipMovedAt = performance.timeOrigin + performance.now();
    next.click();
    return { to: new URL(next.href).pathname, at: window.zenipMovedAt };
  }, site === "zenip");
  if (leads === null) throw new Error(`${page.url()}: no row of a next page in the list`);
  const start = Date.now();
  for (;;) {
    const seen = await page
      .evaluate(() => ({ ...window.zenipStill, now: performance.now(), origin: performance.timeOrigin, path: location.pathname }))
      .catch(() => undefined);
    if (seen?.shown === true && seen.path === leads.to && seen.now - seen.last >= stillFor) {
      const frames = screen.frames.filter((at) => at >= leads.at);
      const lastFrame = frames.length === 0 ? leads.at : frames[frames.length - 1];
      if (Date.now() - lastFrame >= stillFor) {
        lastChanges.push(`move ${page.url()}: article ${Math.round(seen.origin + seen.last - leads.at)} ms: ${seen.what}; screen ${Math.round(lastFrame - leads.at)} ms, ${frames.length} frames`);
        return { screen: Math.round(lastFrame - leads.at), article: Math.round(Math.max(0, seen.origin + seen.last - leads.at)) };
      }
    }
    if (Date.now() - start > 30000) throw new Error(`${page.url()}: the move to ${leads.to} was not still in 30 s`);
    await new Promise((done) => setTimeout(done, 50));
  }
};

const median = (values) => {
  const sorted = values.filter((value) => typeof value === "number").sort((a, b) => a - b);
  return sorted.length === 0 ? null : sorted[Math.floor((sorted.length - 1) / 2)];
};
const ways = () => ({ cold: [], cold_article: [], bytes: [], requests: [], tab: [], tab_article: [], reload: [], reload_article: [], move: [], move_article: [] });
const figures = { zenip: ways(), static: ways(), zenip_diagrams: ways(), static_diagrams: ways() };
// The figures a page's reading adds to: those of the pages spread over the book, those
// of the pages that draw a diagram, or both.
const groupsOf = (site, key) => [...(spread.includes(key) ? [site] : []), ...(drawing.includes(key) ? [`${site}_diagrams`] : [])];
const note = (site, key, way, { screen, article }, groups = groupsOf(site, key)) => {
  for (const group of groups) {
    figures[group][way].push(screen);
    figures[group][`${way}_article`].push(article);
  }
};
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
        const screen = await watchScreen(context, page);
        await page.goto(addressOf(site, key));
        const still = await untilStill(page, "cold", screen);
        note(site, key, "cold", still);
        if (sent !== undefined) printRequests(site, key, still.screen, sent);
        const { bytes, requests } = await received(page);
        for (const group of groupsOf(site, key)) {
          figures[group].bytes.push(bytes);
          figures[group].requests.push(requests);
        }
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
      await warm.goto(addressOf(site, warming));
      await untilStill(warm, "warming", await watchScreen(context, warm));
      await warm.close();
      contexts[site] = context;
    }
    for (const [at, key] of pages.entries()) {
      for (const site of order(at)) {
        const page = await contexts[site].newPage();
        const screen = await watchScreen(contexts[site], page);
        await page.goto(addressOf(site, key));
        note(site, key, "tab", await untilStill(page, "tab", screen));
        // Each page reloaded more than once: a reload's first paint moves by a whole beat
        // of the display as its readiness crosses one, so one reload a page is a coarse
        // figure.
        // A page that draws a diagram is reloaded, for the figures of those pages, at its
        // first diagram (half way down its diagram may stand out of view).
        if (spread.includes(key)) {
          for (let time = 0; time < reloads; time += 1) note(site, key, "reload", await reloadMidPage(site, page, key, screen), [site]);
        }
        if (drawing.includes(key)) {
          for (let time = 0; time < reloads; time += 1) {
            note(site, key, "reload", await reloadMidPage(site, page, key, screen, true), [`${site}_diagrams`]);
          }
        }
        // The tab's first move: its code-colouring and drawing of a page by the pages
        // come for the first time.
        note(site, key, "move", await moveByList(site, page, screen));
        await page.close();
      }
    }
  } finally {
    await browser.close();
  }
  return figures.zenip.tab.length;
});

for (const site of ["zenip", "static", ...(drawing.length > 0 ? ["zenip_diagrams", "static_diagrams"] : [])]) {
  await seen.step(site, async () =>
    Object.fromEntries(Object.entries(figures[site]).flatMap(([name, values]) => [[`${name}_median`, median(values)], [name, values]])),
  );
}
if (process.env.ZENIP_BENCH_LAST === "1") process.stderr.write(`what changed last:\n${lastChanges.map((line) => `  ${line}`).join("\n")}\n`);
seen.print();
