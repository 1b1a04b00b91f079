// Pictures that name no size in the text, on pages the pages draw themselves, in a new
// browser context at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, the pictures'
// bytes held back (page.route) until the drawn page has been read:
//   chosen   a page with one picture under its first paragraph, chosen in the page list
//   gallery  a page of several pictures, chosen in the page list
//   back     that page scrolled to a heading under its pictures before any came, another
//            page chosen, then Back
// Each step gives the size each picture of the drawn page stands with (its width and
// height attributes), whether the heading under the pictures stayed where the drawn page
// showed it once they came, and whether it is what shows at its place.
// Usage: node drawn_picture_sizes.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, frames, launch, ready, windowSizes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();

// The pictures of `page` wait from now until the returned function is called.
async function holdPictures(page) {
  let release;
  const gate = new Promise((done) => (release = done));
  await page.route(/\/api\/file\/[^?]*\.png(\?|$)/, async (route) => {
    await gate;
    await route.continue();
  });
  return release;
}

// A page chosen in the page list (in its drawer where the window is narrow).
async function choose(page, key) {
  if (await page.isVisible(".nav-button")) {
    await page.click(".nav-button");
    await page.waitForSelector('.book-screen[data-drawer="open"]', { timeout: 30000 });
  }
  await page.click(`.book-nav > .nav-list a.nav-page[data-page="${key}"]`);
  await ready(page, key);
  await frames(page);
}

// The size each picture of the page stands with, and whether none has come.
const pictureSizes = (page) =>
  page.$$eval("#page .page-content img", (pictures) => ({
    sizes: pictures.map((picture) => `${picture.getAttribute("width")}x${picture.getAttribute("height")}`),
    none_come: pictures.every((picture) => !picture.complete || picture.naturalWidth === 0),
  }));

// Where the heading stands in the window, and whether it is what shows at its first words.
const headingAt = (page, id) =>
  page.evaluate((id) => {
    const heading = document.getElementById(id);
    const box = heading.getBoundingClientRect();
    const inView = box.top >= 0 && box.bottom <= innerHeight;
    const found = inView ? document.elementFromPoint(box.left + 8, box.top + box.height / 2) : null;
    return { top: Math.round(box.top), in_view: inView, found: found !== null && heading.contains(found) };
  }, id);

async function picturesCome(page) {
  await page.waitForFunction(() => [...document.querySelectorAll("#page img")].every((picture) => picture.complete && picture.naturalWidth > 0), null, {
    timeout: 30000,
  });
  await frames(page);
}

// Reads the drawn page and its heading `id`, lets the pictures come, and reads the heading again.
async function pictureCome(page, release, id, name) {
  const drawn = await pictureSizes(page);
  const before = await headingAt(page, id);
  release();
  await picturesCome(page);
  const after = await headingAt(page, id);
  await page.screenshot({ path: join(shots, `${name}.png`) });
  seen.seen[`measured_${name}`] = { drawn, before, after };
  if (!drawn.none_come) throw new Error(`a picture of ${name} came before the drawn page was read`);
  return { sizes: drawn.sizes, heading_kept: Math.abs(after.top - before.top) <= 2, heading_found: after.found || !after.in_view };
}

async function opened(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  return { context, page };
}

const steps = {
  chosen: async (width, height) => {
    const { context, page } = await opened(width, height);
    try {
      const release = await holdPictures(page);
      await choose(page, "1-scene");
      return await pictureCome(page, release, "below-the-scene", `drawn-picture-chosen-${width}x${height}`);
    } finally {
      await context.close();
    }
  },
  gallery: async (width, height) => {
    const { context, page } = await opened(width, height);
    try {
      const release = await holdPictures(page);
      await choose(page, "2-gallery");
      return await pictureCome(page, release, "after-the-gallery", `drawn-picture-gallery-${width}x${height}`);
    } finally {
      await context.close();
    }
  },
  back: async (width, height) => {
    const { context, page } = await opened(width, height);
    try {
      const release = await holdPictures(page);
      await choose(page, "2-gallery");
      // The reader goes down to the fourth room, under three pictures not come yet.
      await page.evaluate(() => {
        const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
        window.scrollBy(0, document.getElementById("room-4").getBoundingClientRect().top - edge - 8);
      });
      await frames(page);
      await choose(page, "3-end");
      await page.goBack();
      await ready(page, "2-gallery");
      await frames(page);
      return await pictureCome(page, release, "room-4", `drawn-picture-back-${width}x${height}`);
    } finally {
      await context.close();
    }
  },
};

const browser = await launch(webFolder);
try {
  for (const [name, body] of Object.entries(steps)) {
    for (const size of windowSizes) {
      await seen.step(`${name}_${size[0]}x${size[1]}`, () => body(...size));
    }
  }
} finally {
  await browser.close();
}
seen.print();
