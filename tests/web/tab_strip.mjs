// The top bar's tabs of a session with several books open, at 1400, 900 and 390 px: the
// tab of the book shown stands in view in the strip, whichever book it is, also after
// the reader went from one book to another. Prints what each step saw. Usage:
//   node tab_strip.mjs <web folder> <server url> <screenshots> <book id>...
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, shots, ...books] = process.argv.slice(2);
const seen = new Observations();

// Where the selected tab stands in the strip: whole in the part of it shown.
const selectedInView = (page, book) =>
  page.waitForFunction(
    (book) => {
      const strip = document.getElementById("tabs");
      const tab = strip?.querySelector('.tab[aria-selected="true"]');
      if (tab === null || tab === undefined || tab.dataset.document !== book) return false;
      const outer = strip.getBoundingClientRect();
      const inner = tab.getBoundingClientRect();
      return inner.width > 0 && inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5;
    },
    book,
    { timeout: 5000 },
  ).then(
    () => true,
    () =>
      page.evaluate(() => {
        const strip = document.getElementById("tabs");
        const tab = strip?.querySelector('.tab[aria-selected="true"]');
        const outer = strip?.getBoundingClientRect();
        const inner = tab?.getBoundingClientRect();
        return { strip: outer && [Math.round(outer.left), Math.round(outer.right)], tab: inner && [Math.round(inner.left), Math.round(inner.right)], text: tab?.textContent ?? null };
      }),
  );

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`shown_tab_in_view_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        const page = await context.newPage();
        const opened = {};
        // Each book by its address, the last one first: then back by its tab.
        for (const book of [...books].reverse()) {
          await page.goto(`${url}/d/${book}`);
          await ready(page, "index");
          await page.waitForSelector(`#tabs .tab[data-document="${book}"]`, { timeout: 30000 });
          opened[book] = await selectedInView(page, book);
        }
        await page.screenshot({ path: join(shots, `tab_strip_${width}.png`) });
        // The strip scrolled to the first book; the last one chosen by its tab.
        const last = books.at(-1);
        await page.evaluate((book) => document.querySelector(`#tabs .tab[data-document="${book}"]`).click(), last);
        await ready(page, "index");
        const chosen = await selectedInView(page, last);
        return { opened: Object.values(opened), chosen };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
