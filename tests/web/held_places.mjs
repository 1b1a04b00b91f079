// A place the reader was brought to stays in view while the diagrams above it are drawn,
// in a browser opened cold (no heights kept from an earlier drawing), at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844. Mermaid's script is held back (page.route)
// until the place is reached, so the diagrams grow after it every time. `part` says what:
//   link     a link near the page's top to a heading far down the same page, clicked:
//            once all is drawn the heading stands just under the top bar, found there
//   link_served  the same link clicked in the page the server drew, before the pages'
//            script has come
//   link_pictures, link_served_pictures  the same on a page whose parts also show
//            pictures, held back with the diagrams
//   early    the same page, the reader scrolling by the wheel before the pages' script
//            has come: once the pages have drawn the page, the block scrolled to is
//            still at the top, not the one left
//   wheel_late  the same page opened at its top, the reader scrolling by the wheel as
//            soon as the pages' text shows: once the diagrams above have drawn, the
//            block that was at the top stands where it stood, and the page shifted little
//   restore_cold  the page left at a block far down, opened in a new browser: the
//            block stands at the place left from the first frame on, and still once all
//            is drawn, the page shifting little on the way
//   wheel_late_served  the same, scrolled in the page the server drew before the pages'
//            script has come
//   restore_pictures  the same, the pictures and the pages' script held back, the
//            pictures let come first: the block stands at the place left while they
//            come in the page the server drew, and still once the pages have drawn it
//   restore_in_picture  a reading left half way down a picture that names no size, the
//            pictures held back until the pages have drawn the page: once all is
//            drawn the place stands at the top bar
//   heading_again  a page read once opened again, in another tab of the same browser,
//            at the address of its heading, the pictures above it held back until its
//            text shows: the heading stands under the top bar all along, the page still
//   restore_wheel  the same, the reader scrolling by the wheel, a notch a frame, as soon
//            as the place shows: once all is drawn, the place stands as far above the
//            top bar as the wheel scrolled
//   last_heading  a page whose last section ends in pictures, held back with the
//            diagrams: its last heading chosen in "On this page" as soon as the text
//            shows, the page too short then to bring it up; once all is drawn the
//            heading stands just under the top bar
// Usage: node held_places.mjs <web folder> <server url> <book ids, comma-separated> <screenshots> <part>
import { join } from "node:path";
import { Observations, launch, rpcOrThrow, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, books, shots, part] = process.argv.slice(2);
const documents = books.split(",");
const key = "nexus";
const heading = "dispatching-a-callback-request";
const seen = new Observations();

// A new context whose Mermaid script, and with `pictures` the book's pictures too (they
// stand without a size in the text until they come), wait until `release` is called.
async function coldPage(width, height, { pictures = false } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  // The layout shifts the page makes, as the browser counts them.
  await context.addInitScript(() => {
    window.zenipShifts = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.zenipShifts.push({ value: entry.value, input: entry.hadRecentInput, at: entry.startTime });
    }).observe({ type: "layout-shift", buffered: true });
  });
  const page = await context.newPage();
  let release;
  const gate = new Promise((done) => (release = done));
  const held = async (route) => {
    await gate;
    await route.continue();
  };
  await page.route(/\/assets\/mermaid\.core-[^/]*\.js$/, held);
  if (pictures) await page.route(/\/api\/file\/[^?]*\.(png|svg)(\?|$)/, held);
  return { context, page, release };
}

async function allDrawn(page) {
  await page.waitForFunction(
    (wanted) =>
      document.querySelector(`#page[data-state="ready"][data-page="${wanted}"]`) !== null &&
      Array.from(document.querySelectorAll("#page .diagram")).every((place) => place.dataset.state === "drawn"),
    key,
    { timeout: 30000 },
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// Where `selector` stands below the top bar, and whether it is what shows at its top left.
const standing = (page, selector) =>
  page.evaluate((selector) => {
    const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const node = document.querySelector(selector);
    if (node === null) return { below: null, hit: false };
    const box = node.getBoundingClientRect();
    const found = document.elementFromPoint(box.left + 8, box.top + Math.min(box.height / 2, 10));
    return { below: Math.round(box.top - bar), hit: found !== null && node.contains(found) };
  }, selector);

// The block at the view's top edge, in the page the server drew or the pages' drawing.
const topBlock = (page) =>
  page.evaluate(() => {
    const edge = Math.max(0, document.querySelector(".top-bar").getBoundingClientRect().bottom);
    // The page's own blocks and those of its parts, as a reader scrolls past them: a part
    // the browser has not laid out (far from the view) is passed over whole, and a block
    // inside another (an item of a list, a cell) is read with the block that holds it.
    for (const child of document.querySelector("article.page .page-content")?.children ?? []) {
      if (child.getBoundingClientRect().bottom <= edge) continue;
      if (child.dataset.block !== undefined) return child.dataset.block;
      if (!child.firstElementChild?.checkVisibility({ contentVisibilityAuto: true })) continue;
      const block = [...child.children].find((node) => node.dataset.block !== undefined && node.getBoundingClientRect().bottom > edge);
      if (block !== undefined) return block.dataset.block;
    }
    return null;
  });

// The block the reader is left at: the paragraph right under the fourth diagram.
const leftAt = "part-3/2";

const parts = {
  link: async (width, height, served = false, pictures = false) => {
    const { context, page, release } = await coldPage(width, height, { pictures });
    try {
      // Clicked in the page the server drew, the pages' script held back until then.
      let clicked;
      const jumped = new Promise((done) => (clicked = done));
      if (served) {
        await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
          await jumped;
          await route.continue();
        });
      }
      // Held pictures hold the load event back: the page is read once its text is in.
      await page.goto(`${url}/d/${documents.shift()}/p/${key}`, { waitUntil: pictures ? "domcontentloaded" : "load" });
      if (served) await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
      else await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
      await page.click(`article.page .page-content a[href$="#${heading}"]`);
      await page.waitForFunction((id) => {
        const box = document.getElementById(id)?.getBoundingClientRect();
        return box !== undefined && box.top >= 0 && box.top < innerHeight / 2;
      }, heading, { timeout: 30000 });
      clicked();
      await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
      release();
      await allDrawn(page);
      const there = await standing(page, `[id="${heading}"]`);
      await page.screenshot({ path: join(shots, `held-places-link${served ? "-served" : ""}${pictures ? "-pictures" : ""}-${width}x${height}.png`) });
      return { under_the_bar: there.below >= 0 && there.below <= 40 ? true : { below: there.below }, hit: there.hit };
    } finally {
      await context.close();
    }
  },

  link_served: (width, height) => parts.link(width, height, true),
  link_pictures: (width, height) => parts.link(width, height, false, true),
  link_served_pictures: (width, height) => parts.link(width, height, true, true),

  early: async (width, height) => {
    const book = documents.shift();
    await rpcOrThrow(url, "document.reading", { target: book, reading: { page: key, place: { block: leftAt, share: 0 }, scroll: 0, at: new Date().toISOString() } });
    const { context, page, release } = await coldPage(width, height);
    try {
      // The pages' script waits until the reader has scrolled the page the server drew.
      let scrolled;
      const moved = new Promise((done) => (scrolled = done));
      await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
        await moved;
        await route.continue();
      });
      await page.goto(`${url}/d/${book}/p/${key}`);
      await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
      const startScroll = await page.evaluate(() => window.scrollY);
      await page.mouse.move(width / 2, height / 2);
      const target = await page.evaluate(() => Math.round((document.documentElement.scrollHeight - innerHeight) * 0.7));
      await page.mouse.wheel(0, target - startScroll);
      await page.waitForFunction((target) => Math.abs(window.scrollY - target) < 2, target, { timeout: 30000 });
      // The block at the top as the reader sees it: the frame after the scroll lays out
      // the parts it brought into the view.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const scrolledTo = await topBlock(page);
      scrolled();
      // The pages take the page over and draw it; the diagrams are held back still.
      await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const drawnAt = await topBlock(page);
      await page.screenshot({ path: join(shots, `held-places-early-${width}x${height}.png`) });
      release();
      return {
        moved_from_the_place: startScroll !== target && scrolledTo !== leftAt,
        kept: drawnAt === scrolledTo ? true : { scrolled_to: scrolledTo, drawn_at: drawnAt, left_at: leftAt },
      };
    } finally {
      await context.close();
    }
  },
};

// The shift the page made since `since` (performance.now), as the browser counts it.
const shiftSince = (page, since) =>
  page.evaluate((since) => window.zenipShifts.filter((entry) => entry.at >= since && !entry.input).reduce((sum, entry) => sum + entry.value, 0), since);

// Where the block `key` stands below the top bar.
const blockBelow = (page, key) =>
  page.evaluate((key) => {
    const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const node = document.querySelector(`article.page .page-content [data-block="${CSS.escape(key)}"]`);
    return node === null ? null : Math.round(node.getBoundingClientRect().top - bar);
  }, key);

parts.wheel_late = async (width, height, served = false) => {
  const { context, page, release } = await coldPage(width, height);
  try {
    // Scrolled in the page the server drew, the pages' script held back until then.
    let scrolled = () => undefined;
    if (served) {
      const moved = new Promise((done) => (scrolled = done));
      await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
        await moved;
        await route.continue();
      });
    }
    await page.goto(`${url}/d/${documents.shift()}/p/${key}`);
    if (served) await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
    else await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
    await page.mouse.move(width / 2, height / 2);
    const from = await page.evaluate(() => window.scrollY);
    await page.mouse.wheel(0, 1200);
    await page.waitForFunction((from) => window.scrollY > from + 600, from, { timeout: 30000 });
    // The wheel's scroll has ended: the same place two frames running.
    await page.waitForFunction(() => new Promise((done) => {
      const at = window.scrollY;
      requestAnimationFrame(() => requestAnimationFrame(() => done(window.scrollY === at)));
    }), null, { timeout: 30000, polling: 50 });
    const top = await topBlock(page);
    const before = await blockBelow(page, top);
    const since = await page.evaluate(() => performance.now());
    scrolled();
    if (served) {
      await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    }
    release();
    await allDrawn(page);
    const after = await blockBelow(page, top);
    const shift = await shiftSince(page, since);
    await page.screenshot({ path: join(shots, `held-places-wheel-late-${width}x${height}.png`) });
    return {
      moved: (await page.evaluate(() => window.scrollY)) > 0,
      kept: after !== null && Math.abs(after - before) <= 2 ? true : { block: top, before, after },
      shift: shift < 0.1 ? true : { shift },
    };
  } finally {
    await context.close();
  }
};

parts.wheel_late_served = (width, height) => parts.wheel_late(width, height, true);

parts.last_heading = async (width, height) => {
  const { context, page, release } = await coldPage(width, height, { pictures: true });
  try {
    await page.goto(`${url}/d/${documents.shift()}/p/${key}`, { waitUntil: "domcontentloaded" });
    await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
    // Where the contents have no column of their own, "On this page" opens them.
    const entry = `#page-contents a[data-heading="${heading}"]`;
    if (!(await page.locator(entry).isVisible())) await page.click(".contents-button");
    await page.click(entry);
    await page.waitForFunction((id) => window.location.hash === `#${id}`, heading, { timeout: 30000 });
    const pressed = await standing(page, `[id="${heading}"]`);
    release();
    await allDrawn(page);
    await page.waitForFunction(() => [...document.querySelectorAll("#page img")].every((picture) => picture.complete), null, { timeout: 30000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const there = await standing(page, `[id="${heading}"]`);
    await page.screenshot({ path: join(shots, `held-places-last-heading-${width}x${height}.png`) });
    return {
      short_at_the_press: pressed.below > 100 ? true : { below: pressed.below },
      under_the_bar: there.below >= 0 && there.below <= 40 ? true : { below: there.below },
      hit: there.hit,
    };
  } finally {
    await context.close();
  }
};

// The block a reading of the text is left at: a paragraph under the fourth diagram and
// its pictures.
const leftText = "part-3/6";

// Where the place left stands: the share of its block above the top bar's bottom.
const placeLeftOff = (page, share) =>
  page.evaluate(({ block, share }) => {
    const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const node = document.querySelector(`article.page .page-content [data-block="${CSS.escape(block)}"]`);
    if (node === null) return null;
    const box = node.getBoundingClientRect();
    return Math.round(box.top + share * box.height - bar);
  }, { block: leftText, share });

// A new reader's first visit to the page whose reading was left at `share` of its block,
// up to the served page's showing, the pages' script let through at once.
const openAtPlaceLeft = async (width, height, share) => {
  const book = documents.shift();
  await rpcOrThrow(url, "document.reading", { target: book, reading: { page: key, place: { block: leftText, share }, scroll: 0, at: new Date().toISOString() } });
  const opened = await coldPage(width, height);
  opened.release();
  try {
    await opened.page.goto(`${url}/d/${book}/p/${key}`);
    await opened.page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
  } catch (error) {
    await opened.context.close();
    throw error;
  }
  return opened;
};

parts.restore_cold = async (width, height) => {
  const share = 0.25;
  const { context, page } = await openAtPlaceLeft(width, height, share);
  try {
    const placeOff = () => placeLeftOff(page, share);
    const first = await placeOff();
    await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
    await allDrawn(page);
    const last = await placeOff();
    const shift = await shiftSince(page, 0);
    await page.screenshot({ path: join(shots, `held-places-restore-cold-${width}x${height}.png`) });
    return {
      first_frame: first !== null && Math.abs(first) <= 2 ? true : { off: first },
      drawn: last !== null && Math.abs(last) <= 2 ? true : { off: last },
      shift: shift < 0.1 ? true : { shift },
    };
  } finally {
    await context.close();
  }
};

parts.restore_pictures = async (width, height) => {
  const book = documents.shift();
  const share = 0.25;
  await rpcOrThrow(url, "document.reading", { target: book, reading: { page: key, place: { block: leftText, share }, scroll: 0, at: new Date().toISOString() } });
  const { context, page, release } = await coldPage(width, height, { pictures: true });
  try {
    let scriptGoes;
    const script = new Promise((done) => (scriptGoes = done));
    await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
      await script;
      await route.continue();
    });
    await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "domcontentloaded" });
    await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const first = await placeLeftOff(page, share);
    // The pictures come (Mermaid's script too, which waits for the pages' own).
    release();
    await page.waitForFunction(() => [...document.querySelectorAll("article.page img")].every((picture) => picture.complete), null, { timeout: 30000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const served = await placeLeftOff(page, share);
    scriptGoes();
    await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
    await allDrawn(page);
    const last = await placeLeftOff(page, share);
    await page.screenshot({ path: join(shots, `held-places-restore-pictures-${width}x${height}.png`) });
    const at = (off) => (off !== null && Math.abs(off) <= 2 ? true : { off });
    return { first_frame: at(first), pictures_come: at(served), drawn: at(last) };
  } finally {
    await context.close();
  }
};

// The same, the reader scrolling by the wheel as soon as the place left shows, a notch
// a frame while the pages take the page over and draw what is above: once all is drawn,
// the place left stands as far above the top bar as the wheel scrolled. The text between
// the place and the block the wheel brings to the top is paragraphs alone, which do not
// grow, so this is where the text the reader scrolled to stands, whatever frame each
// notch fell in; read at the end, in the layout the human sees, not in one caught
// between a change of the page and the pages' answer to it.
parts.restore_wheel = async (width, height) => {
  const share = 0.25;
  const { context, page } = await openAtPlaceLeft(width, height, share);
  try {
    await page.mouse.move(width / 2, height / 2);
    const first = await placeLeftOff(page, share);
    const notch = 20;
    const notches = 20;
    for (let i = 0; i < notches; ++i) {
      await page.mouse.wheel(0, notch);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
    }
    await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
    await allDrawn(page);
    // The wheel's last scroll has ended: the same place two frames running.
    await page.waitForFunction(() => new Promise((done) => {
      const at = window.scrollY;
      requestAnimationFrame(() => requestAnimationFrame(() => done(window.scrollY === at)));
    }), null, { timeout: 30000, polling: 50 });
    const last = await placeLeftOff(page, share);
    // What shows at the top of the text, under the bar: the page's text, nothing over it.
    const hit = await page.evaluate(() => {
      const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
      const content = document.querySelector("article.page .page-content").getBoundingClientRect();
      const found = document.elementFromPoint(content.left + content.width / 2, bar + 4);
      return found !== null && found.closest("article.page .page-content") !== null;
    });
    await page.screenshot({ path: join(shots, `held-places-restore-wheel-${width}x${height}.png`) });
    const wanted = -notch * notches;
    return {
      at_the_place: first !== null && Math.abs(first) <= 2 ? true : { off: first },
      scrolled_by_the_wheel: last !== null && Math.abs(last - wanted) <= 2 ? true : { off: last, wanted },
      hit,
    };
  } finally {
    await context.close();
  }
};

// A reading left half way down a picture that names no size (the paragraph that holds
// it grows from a line to the picture's height as it comes), opened in a new browser,
// the pictures held back until the pages have drawn the page: once all is drawn the
// place stands at the top bar, half way down the picture, as a reload in a browser that
// has the picture finds it.
parts.restore_in_picture = async (width, height, block = "part-3/3") => {
  const book = documents.shift();
  const share = 0.5;
  await rpcOrThrow(url, "document.reading", { target: book, reading: { page: key, place: { block, share }, scroll: 0, at: new Date().toISOString() } });
  const { context, page, release } = await coldPage(width, height, { pictures: true });
  try {
    await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "domcontentloaded" });
    await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
    release();
    await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
    await allDrawn(page);
    await page.waitForFunction(() => [...document.querySelectorAll("#page img")].every((picture) => picture.complete), null, { timeout: 30000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const there = await page.evaluate(({ block, share }) => {
      const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
      const node = document.querySelector(`article.page .page-content [data-block="${CSS.escape(block)}"]`);
      if (node === null) return { off: null, hit: false };
      const box = node.getBoundingClientRect();
      const found = document.elementFromPoint(box.left + box.width / 2, bar + 4);
      return { off: Math.round(box.top + share * box.height - bar), grown: Math.round(box.height), hit: found !== null && node.contains(found) };
    }, { block, share });
    await page.screenshot({ path: join(shots, `held-places-restore-in-${block === "part-3/3" ? "picture" : "diagram"}-${width}x${height}.png`) });
    return { at_the_place: there.off !== null && Math.abs(there.off) <= 2 ? true : there, hit: there.hit };
  } finally {
    await context.close();
  }
};

// The same, the reading left half way down the diagram above them, drawn in a room the
// server reckoned, taller once drawn.
parts.restore_in_diagram = (width, height) => parts.restore_in_picture(width, height, "part-3/2");

// A page read once, its pictures come, opened again in another tab of the same browser
// at the address of the heading after them, its pictures held back until the text
// shows: the heading stands under the top bar from the first frame, and nothing shifts
// as the pictures come, each in the room it took before.
parts.heading_again = async (width, height) => {
  const book = documents.shift();
  const { context, page, release } = await coldPage(width, height, { pictures: true });
  try {
    await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "domcontentloaded" });
    release();
    await allDrawn(page);
    await page.waitForFunction(() => [...document.querySelectorAll("#page img")].every((picture) => picture.complete), null, { timeout: 30000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.close();
    const again = await context.newPage();
    let come;
    const pictures = new Promise((done) => (come = done));
    await again.route(/\/api\/file\/[^?]*\.(png|svg)(\?|$)/, async (route) => {
      await pictures;
      await route.continue();
    });
    await again.goto(`${url}/d/${book}/p/${key}#${heading}`, { waitUntil: "domcontentloaded" });
    await again.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
    const first = await standing(again, `[id="${heading}"]`);
    const since = await again.evaluate(() => performance.now());
    come();
    await allDrawn(again);
    await again.waitForFunction(() => [...document.querySelectorAll("#page img")].every((picture) => picture.complete), null, { timeout: 30000 });
    await again.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const there = await standing(again, `[id="${heading}"]`);
    const shift = await shiftSince(again, since);
    await again.screenshot({ path: join(shots, `held-places-heading-again-${width}x${height}.png`) });
    const under = (at) => (at.below >= 0 && at.below <= 40 ? true : { below: at.below });
    return { first_frame: under(first), pictures_come: under(there), hit: there.hit, shift: shift < 0.01 ? true : { shift } };
  } finally {
    await context.close();
  }
};

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, part, parts[part]);
