// The page list shows where the reader is, at 1400, 900 and 390 px: a deep page of a
// large book opened by its address has its row in view of the list (of the drawer, in a
// narrow window) once the page and the list stand at rest. Prints what each step saw.
// Usage: node list_place.mjs <web folder> <server url> <screenshots> <book id> <page>...
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, shots, book, ...keys] = process.argv.slice(2);
const seen = new Observations();

// The row of the page shown, once it stands still for five frames: where it stands
// against the part of the list shown.
const rowAtRest = (page, key) =>
  page.evaluate(
    (key) =>
      new Promise((done) => {
        let last;
        let still = 0;
        const look = () => {
          const row = document.querySelector(`.book-nav > .nav-list a.nav-page[aria-current="page"][data-page="${CSS.escape(key)}"]`);
          const slot = document.getElementById("book-navigation");
          if (row === null || slot === null) {
            requestAnimationFrame(look);
            return;
          }
          const box = row.getBoundingClientRect();
          const shown = slot.getBoundingClientRect();
          const now = { row: [Math.round(box.top), Math.round(box.bottom)], list: [Math.round(Math.max(shown.top, 0)), Math.round(Math.min(shown.bottom, window.innerHeight))] };
          still = last !== undefined && JSON.stringify(last) === JSON.stringify(now) ? still + 1 : 0;
          last = now;
          if (still >= 5) done(now);
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }),
    key,
  );

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    for (const key of keys) {
      await seen.step(`row_in_view_${key.replaceAll("/", "_")}_${width}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/${key}`, width);
        try {
          if (await page.isVisible(".nav-button")) {
            await page.click(".nav-button");
            await page.waitForSelector('.book-screen[data-drawer="open"]', { timeout: 30000 });
          }
          const seenRow = await rowAtRest(page, key);
          await page.screenshot({ path: join(shots, `list_place_${key.replaceAll("/", "_")}_${width}.png`) });
          const [top, bottom] = seenRow.row;
          return top >= seenRow.list[0] && bottom <= seenRow.list[1] ? true : seenRow;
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
