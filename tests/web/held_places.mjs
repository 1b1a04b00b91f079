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
    const blocks = [...document.querySelectorAll("article.page .page-content [data-block]")];
    return blocks.find((node) => node.getBoundingClientRect().bottom > edge)?.dataset.block ?? null;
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

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, part, parts[part]);
