// A heading far down a long page, below diagrams, pictures and long coloured code drawn
// late, at 1400x900, 1280x720, 900 and 390 px, one in the open and one in a folded block:
// reached by a link from another page, and by its address in a fresh tab. Once all above it is drawn, its top stands just under
// the top bar (no more than 40 px below the bar's bottom, never under it), and the
// element found at its first words is the heading. Each way reads a document of its own:
// the place a document was left at is where it opens next. The address is also opened
// with the pages' script held back until the page the server drew stands at the heading.
// With "held" after the screenshots' folder, only the address with the script held back is
// opened, two books a width.
// Usage: node heading_landing.mjs <web folder> <server url> <book ids, comma-separated: four a width> <screenshots> [held]
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, books, shots, mode] = process.argv.slice(2);
const held = mode === "held";
const documents = books.split(",");
const key = "history-service";
const seen = new Observations();

// Waits until every diagram and picture of the page is drawn and two frames have passed.
async function allDrawn(page) {
  await page.waitForFunction(
    (wanted) => {
      const shown = document.querySelector(`#page[data-state="ready"][data-page="${wanted}"]`);
      const places = Array.from(document.querySelectorAll("#page .diagram"));
      return (
        shown !== null &&
        places.length === 16 &&
        places.every((place) => place.dataset.state === "drawn") &&
        Array.from(document.querySelectorAll("#page img")).every((image) => image.complete)
      );
    },
    key,
    { timeout: 30000 },
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function landing(page, id) {
  return page.evaluate((wanted) => {
    const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const heading = document.getElementById(wanted);
    if (heading === null) return { under_the_bar: "no heading", hit: false };
    const box = heading.getBoundingClientRect();
    const below = box.top - bar;
    const found = document.elementFromPoint(box.left + 8, box.top + box.height / 2);
    return {
      under_the_bar: below >= 0 && below <= 40 ? true : { heading_top: Math.round(box.top), bar_bottom: Math.round(bar) },
      hit: found !== null && heading.contains(found) ? true : { tag: found?.tagName ?? null, class: found?.getAttribute("class") ?? null },
    };
  }, id);
}

  // The pages' script held back until the page the server drew stands at the heading,
  // as the browser's own going to the address's place leaves it: the pages' drawing
  // of the page then finds the heading where it should stand already.
async function heldAddress(width, height, heading) {
  await seen.step(`address_held_${heading}_${width}`, async () => {
    const context = await browser.newContext({ viewport: { width, height } });
    try {
      const page = await context.newPage();
      await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
        await page.waitForFunction(() => document.readyState === "complete", null, { timeout: 30000 });
        await page.evaluate((wanted) => {
          const heading = document.querySelector(`article.page[data-served] [id="${wanted}"]`);
          for (let fold = heading?.closest("details"); fold != null; fold = fold.parentElement?.closest("details")) fold.open = true;
          heading?.scrollIntoView();
        }, heading);
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await route.continue();
      });
      await page.goto(`${url}/d/${documents.shift()}/p/${key}#${heading}`);
      await allDrawn(page);
      const seenThere = await landing(page, heading);
      await page.screenshot({ path: join(shots, `heading-landing-held-${heading}-${width}.png`) });
      return seenThere;
    } finally {
      await context.close();
    }
  });
}

const browser = await launch(webFolder);
try {
  for (const [width, height] of [[1400, 900], [1280, 720], [900, 900], [390, 844]]) {
    for (const heading of ["shard-queues", "transfer-task-queue"]) {
      if (held) {
        await heldAddress(width, height, heading);
        continue;
      }
      await seen.step(`link_${heading}_${width}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${documents.shift()}/p/index`, width, { height });
        try {
          await page.click(`#page a[href$="#${heading}"]`);
          await allDrawn(page);
          const seenThere = await landing(page, heading);
          await page.screenshot({ path: join(shots, `heading-landing-link-${heading}-${width}.png`) });
          return seenThere;
        } finally {
          await context.close();
        }
      });
      await seen.step(`address_${heading}_${width}`, async () => {
        const context = await browser.newContext({ viewport: { width, height } });
        try {
          const page = await context.newPage();
          await page.goto(`${url}/d/${documents.shift()}/p/${key}#${heading}`);
          await allDrawn(page);
          const seenThere = await landing(page, heading);
          await page.screenshot({ path: join(shots, `heading-landing-address-${heading}-${width}.png`) });
          return seenThere;
        } finally {
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
}
seen.print();
