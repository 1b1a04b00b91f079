// A document's first page holds still once its text shows, at 1400, 900 and 390 px, in a
// browser against a running zenip server: the list of the sessions (which the session's
// row above the page is drawn from) is held back here until the page's own answer, the
// settings and the text's faces are in, and the page's title still stands, from the
// first frame that shows it, where it stands once all is drawn; the session's row is
// there. The pages read their settings in one call at start, none one key at a time.
// A reload half way down a long page of diagrams shows, on the first frame that shows
// its text (the server's drawing of it), the block the reader left at the top where it
// stood, the first blocks under the title left unlaid then.
// Usage: node holding_still.mjs <web folder> <server url> <book id> <page> <screenshots> <long page>
import { join } from "node:path";
import { Observations, launch, placeReported, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, key, shots, longKey] = process.argv.slice(2);
const seen = new Observations();

const watch = () => {
  const native = window.fetch.bind(window);
  let release;
  const held = new Promise((done) => (release = done));
  window.zenipReleaseSessions = () => release();
  window.zenipAsked = [];
  window.zenipHandled = new Set();
  window.zenipSettingsOnTheWay = 0;
  const settings = new Set(["config.get", "config.list"]);
  window.fetch = async (input, init) => {
    const body = String(input).endsWith("/api/rpc") && typeof init?.body === "string" ? JSON.parse(init.body) : undefined;
    if (body !== undefined) window.zenipAsked.push(body.method);
    if (settings.has(body?.method)) window.zenipSettingsOnTheWay += 1;
    const response = await native(input, init);
    if (body === undefined) return response;
    if (body.method === "session.list") await held;
    const read = response.json.bind(response);
    response.json = async () => {
      const answer = await read();
      if (settings.has(body.method)) window.zenipSettingsOnTheWay -= 1;
      // Once the page's own handling of the answer has run (its promise jobs), a task.
      setTimeout(() => window.zenipHandled.add(body.method));
      return answer;
    };
    return response;
  };
  // Where the page's title stands in the document, frame by frame, from the first
  // frame that shows it: drawn by the server into the HTML, then by the pages.
  window.zenipTitleTops = [];
  window.zenipServedFirst = undefined;
  const frame = () => {
    const served = document.querySelector("#view article.page[data-served] .page-content h1");
    const title = served ?? document.querySelector('#page[data-state="ready"] .page-content h1');
    if (title !== null && getComputedStyle(title).visibility !== "hidden") {
      window.zenipServedFirst ??= served !== null;
      window.zenipTitleTops.push(Math.round((title.getBoundingClientRect().top + window.scrollY) * 10) / 10);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await context.addInitScript(watch);
    const page = await context.newPage();
    await seen.step(`still_${width}`, async () => {
      await page.goto(`${url}/d/${book}/p/${key}`);
      // Everything else the page waits for is in: the page, the settings, the faces.
      await page.waitForFunction(
        () =>
          window.zenipHandled.has("page.get") &&
          window.zenipAsked.some((method) => method === "config.get" || method === "config.list") &&
          window.zenipSettingsOnTheWay === 0 &&
          document.fonts.check('1em "Plus Jakarta Sans Latin"'),
        null,
        { timeout: 30000 },
      );
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.evaluate(() => window.zenipReleaseSessions());
      await ready(page, key);
      await page.waitForSelector("#session-head:not([hidden]) .session-steps", { state: "attached", timeout: 30000 });
      // Two frames more: whatever the session's row and the outline move is drawn by then.
      await page.waitForFunction(() => window.zenipHandled.has("document.get"), null, { timeout: 30000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.screenshot({ path: join(shots, `holding_still_${width}.png`) });
      return page.evaluate(() => {
        const tops = window.zenipTitleTops;
        const asked = window.zenipAsked;
        return {
          title_moved: tops.length > 0 && tops.some((top) => Math.abs(top - tops[0]) > 0.5) ? { first: tops[0], last: tops.at(-1) } : false,
          served_first: window.zenipServedFirst ?? null,
          session_row: document.querySelector("#session-head:not([hidden]) .session-steps") !== null,
          settings_read_at_start: {
            one_key: asked.filter((method) => method === "config.get").length,
            all: asked.filter((method) => method === "config.list").length,
          },
        };
      });
    });
    await context.close();
  }

  // The server's drawing of the long page lays out only its first blocks at first; the
  // rest, once laid out, stand where the pages draw them (in the same parts, each laid
  // out as it comes near), at every width (before any place on the page is kept: a place
  // there has the rest laid out at once).
  for (const width of [1400, 900, 390]) {
    await seen.step(`served_where_drawn_${width}`, async () => {
      const tops = [];
      for (const served of [true, false]) {
        const context = await browser.newContext({ viewport: { width, height: 800 } });
        const page = await context.newPage();
        // Without the pages' script the server's drawing stays.
        if (served) await page.route(/\/assets\/index-[^/]*\.js$/, (route) => route.abort());
        await page.goto(`${url}/d/${book}/p/${longKey}`);
        if (served) {
          await page.waitForFunction(() => {
            const article = document.querySelector("#view article.page[data-served]");
            return article !== null && getComputedStyle(article).visibility !== "hidden";
          }, null, { timeout: 30000 });
        } else {
          await ready(page, longKey);
        }
        // Each later part of the served drawing brought into view in turn, where the
        // browser lays it out of itself; the pages' drawing keeps the same parts, laid out
        // here all at once (scrolled through, it would keep a place half way down, and
        // the next width's served drawing would open there).
        const parts = await page.evaluate(() => document.querySelectorAll("#view article.page .served-rest").length);
        if (!served) {
          await page.evaluate(() => {
            for (const part of document.querySelectorAll("#view article.page .served-rest")) part.style.contentVisibility = "visible";
          });
        }
        for (let at = 0; served && at < parts; at += 1) {
          await page.evaluate((at) => {
            const part = document.querySelectorAll("#view article.page[data-served] .served-rest")[at];
            window.scrollTo(0, part.getBoundingClientRect().top + window.scrollY - 100);
          }, at);
          // Laid out by the browser itself, not for a question asked of it.
          await page.waitForFunction(
            (at) => document.querySelectorAll(".served-rest")[at].querySelector(":scope > [data-block]").checkVisibility({ contentVisibilityAuto: true }),
            at,
            { timeout: 30000 },
          );
          if (at === 0) await page.screenshot({ path: join(shots, `holding_still_later_part_${width}.png`) });
        }
        tops.push(
          await page.evaluate(() => {
            const parts = document.querySelectorAll("#view article.page[data-served] .served-rest").length;
            const blocks = [...document.querySelectorAll("article.page .page-content > [data-block]")];
            // Each block's distance from the one above it, but below a diagram, which only
            // the pages draw at its full height.
            const tops = blocks.map((block) => block.getBoundingClientRect().top);
            return {
              parts,
              tops: tops.map((top, i) => (i === 0 || blocks[i - 1].querySelector(".diagram") !== null ? null : Math.round(top - tops[i - 1]))),
            };
          }),
        );
        await context.close();
      }
      const [served, drawn] = tops;
      const moved = served.tops.map((below, i) => ({ block: i, served: below, drawn: drawn.tops[i] })).filter((each) => each.served !== each.drawn);
      return { later_parts: served.parts > 1, blocks: served.tops.length === drawn.tops.length, moved: moved.slice(0, 3) };
    });
  }

  // A reload half way down a long page: the first frame that shows its text shows the
  // block the reader left at the top where it stood, the text drawn by the server.
  const frames = () => {
    window.zenipFrames = [];
    const wanted = window.sessionStorage.getItem("zenip-test-place");
    const frame = () => {
      const served = document.querySelector("#view article.page[data-served] > .page-content");
      const text = served ?? document.querySelector('#page[data-state="ready"] .page-content');
      const shown = text !== null && getComputedStyle(text).visibility !== "hidden";
      let below = null;
      if (shown && wanted !== null) {
        // The server's drawing of a long page holds its blocks in parts.
        const block = text.querySelector(`:scope > [data-block="${CSS.escape(wanted)}"], :scope > :is(.served-first, .served-rest) > [data-block="${CSS.escape(wanted)}"]`);
        const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
        if (block !== null) below = Math.round(block.getBoundingClientRect().top - edge);
      }
      // Diagrams above the place not drawn yet: they grow above it as they are.
      const pendingAbove = [...document.querySelectorAll('.diagram[data-state="pending"], .diagram[data-state="served"]')].filter(
        (diagram) => diagram.getBoundingClientRect().bottom <= 0,
      ).length;
      // The first blocks under the title, left unlaid while the place lies further down.
      const lead = served?.querySelector(":scope > .served-first > [data-block]");
      const aside = lead != null && !lead.checkVisibility({ contentVisibilityAuto: true });
      window.zenipFrames.push({ shown, served: served !== null, below, aside, pendingAbove, theme: document.documentElement.dataset.theme });
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  };
  // The long page opened and at rest: its diagrams drawn, two frames more for their layout.
  const openDrawn = async (page) => {
    await page.goto(`${url}/d/${book}/p/${longKey}`);
    await ready(page, longKey);
    await page.waitForFunction(() => document.querySelectorAll('.diagram[data-state="pending"]').length === 0, null, { timeout: 30000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  };
  // Half way down the long page, a reload: the first frame that shows the text, and
  // whether it shows the block left at the top where it stood.
  const reloadPlace = async (page, width) => {
    await openDrawn(page);
    // Half way down by the page's blocks, at a paragraph: the page's height counts the
    // parts not laid out yet in the room reckoned for them, and half of it lies within
    // the browser's reach of the first blocks.
    await page.evaluate(() => {
      const blocks = [...document.querySelectorAll("#page .page-content > [data-block]")];
      const block = blocks.slice(Math.floor(blocks.length / 2)).find((each) => each.querySelector(":scope > p") !== null);
      window.scrollTo(0, Math.round(block.getBoundingClientRect().top + window.scrollY));
    });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const left = await page.evaluate(() => {
      const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
      const block = [...document.querySelectorAll("#page .page-content > [data-block]")].find((node) => node.getBoundingClientRect().bottom > edge);
      window.sessionStorage.setItem("zenip-test-place", block.dataset.block);
      return Math.round(block.getBoundingClientRect().top - edge);
    });
    await placeReported(page, book, longKey, await page.evaluate(() => window.sessionStorage.getItem("zenip-test-place")));
    await page.reload();
    await ready(page, longKey);
    await page.waitForFunction(() => window.zenipFrames.some((frame) => frame.shown), null, { timeout: 30000 });
    const first = await page.evaluate(() => window.zenipFrames.find((frame) => frame.shown));
    await page.screenshot({ path: join(shots, `holding_still_reload_${width}.png`) });
    return {
      served: first.served,
      place_kept: first.below !== null && Math.abs(first.below - left) <= 2 ? true : { left, first: first.below },
      first_blocks_aside: first.aside,
    };
  };
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await context.addInitScript(frames);
    const page = await context.newPage();
    await seen.step(`reload_place_${width}`, () => reloadPlace(page, width));
    const place = await page.evaluate(() => window.sessionStorage.getItem("zenip-test-place"));
    await context.close();

    // The same page in a new browser, which has kept no diagram's height: it opens at the
    // place the server holds, and the block there stays where it first showed while the
    // diagrams above it are drawn and grow.
    const fresh = await browser.newContext({ viewport: { width, height: 800 } });
    await fresh.addInitScript((block) => window.sessionStorage.setItem("zenip-test-place", block), place);
    await fresh.addInitScript(frames);
    const second = await fresh.newPage();
    // As on a loaded machine, where the parser yields part way through the long page's
    // HTML and the browser may draw what it has parsed before the place is taken.
    const slowed = await fresh.newCDPSession(second);
    await slowed.send("Emulation.setCPUThrottlingRate", { rate: 8 });
    await seen.step(`fresh_place_${width}`, async () => {
      await openDrawn(second);
      const shown = await second.evaluate(() => window.zenipFrames.filter((frame) => frame.shown && frame.below !== null));
      const first = shown[0];
      const moved = shown.filter((frame) => Math.abs(frame.below - first.below) > 2).map((frame) => frame.below);
      return { grew_above: first.pendingAbove > 0, held: moved.length === 0 ? true : { first: first.below, then: moved.slice(0, 5) } };
    });
    await fresh.close();

    // Again in a new browser, the document's answer (which says where it was left)
    // coming only once the pages have drawn the page themselves, as on a loaded machine:
    // the place the server wrote into the page's HTML holds from the first frame on.
    const late = await browser.newContext({ viewport: { width, height: 800 } });
    await late.addInitScript((block) => window.sessionStorage.setItem("zenip-test-place", block), place);
    await late.addInitScript(frames);
    await late.addInitScript(() => {
      const native = window.fetch.bind(window);
      let release;
      const held = new Promise((done) => (release = done));
      window.zenipReleaseDocument = () => release();
      window.fetch = async (input, init) => {
        const response = await native(input, init);
        const body = String(input).endsWith("/api/rpc") && typeof init?.body === "string" ? JSON.parse(init.body) : undefined;
        if (body?.method === "document.get") await held;
        return response;
      };
    });
    const third = await late.newPage();
    await seen.step(`late_answer_place_${width}`, async () => {
      await third.goto(`${url}/d/${book}/p/${longKey}`);
      await ready(third, longKey);
      await third.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await third.evaluate(() => window.zenipReleaseDocument());
      await third.waitForFunction(() => document.querySelectorAll('.diagram[data-state="pending"]').length === 0, null, { timeout: 30000 });
      await third.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const shown = await third.evaluate(() => window.zenipFrames.filter((frame) => frame.shown && frame.below !== null));
      const first = shown[0];
      const moved = shown.filter((frame) => Math.abs(frame.below - first.below) > 2).map((frame) => frame.below);
      return { held: moved.length === 0 ? true : { first: first.below, then: moved.slice(0, 5) } };
    });
    await late.close();
  }

  // A browser that knows no initial scroll target (as the desktop app's web view): the
  // served page is laid out and scrolled by its own script, to the same place.
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await context.addInitScript(() => {
      const supports = CSS.supports.bind(CSS);
      CSS.supports = (...asked) => !String(asked[0]).includes("scroll-initial-target") && supports(...asked);
    });
    await context.addInitScript(frames);
    const page = await context.newPage();
    await seen.step(`reload_place_without_initial_target_${width}`, () => reloadPlace(page, `without_target_${width}`));
    await context.close();
  }

  // The dark colours chosen on a light system: a reload shows its first frame in them.
  {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 }, colorScheme: "light" });
    await context.addInitScript(frames);
    const page = await context.newPage();
    await seen.step("reload_in_chosen_colours", async () => {
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      await page.click('.theme-switch[data-next="dark"]');
      await until(async () => (await rpc(page, "config.get", { key: "appearance.theme" }))?.value === "dark", "the dark colours kept", {
        every: 100,
      });
      await page.reload();
      await ready(page, key);
      const first = await page.evaluate(() => window.zenipFrames.find((frame) => frame.shown));
      await page.click('.theme-switch[data-next="light"]');
      return { served: first.served, theme: first.theme };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
