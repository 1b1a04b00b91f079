// A page the server drew, loaded again in the same tab, at 1400, 900 and 390 px: its
// faces are in the browser's cache then, and the served text stands in them from the
// very frame that first shows the page, never hidden to wait for them (a frame with the
// page's chrome and no text, the text a frame later). Loaded in a tab of its own, the
// first time, it may wait for them as before.
// Usage: node served_reload_faces.mjs <web folder> <server url> <book id> <page>
import { Observations, launch, ready, untilInPage } from "./browser.mjs";

const [webFolder, url, book, key] = process.argv.slice(2);
const seen = new Observations();

// Notes, from the start of each load, whether the served article was ever hidden, and
// whether its text had its faces once it was shown.
const watchHidden = () => {
  window.zenipHidden = false;
  // Whether what was shown was the served page, read as it is shown: the pages' script,
  // from the browser's memory on a reload, may take it over before a later look.
  const mark = performance.mark.bind(performance);
  performance.mark = (name, ...rest) => {
    if (name === "zenip-served-shown") window.zenipShownServed = document.querySelector("article.page[data-served]") !== null;
    return mark(name, ...rest);
  };
  new MutationObserver((records) => {
    for (const record of records) {
      const node = record.target;
      if (!(node instanceof HTMLElement) || !node.matches("article.page[data-served]")) continue;
      if (node.style.visibility === "hidden" || (record.oldValue ?? "").includes("hidden")) window.zenipHidden = true;
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["style"], attributeOldValue: true });
};

const shown = (page) => untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`reload_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        await context.addInitScript(watchHidden);
        const page = await context.newPage();
        await page.goto(`${url}/d/${book}/p/${key}`);
        await shown(page);
        await ready(page, key);
        await page.reload();
        await shown(page);
        const look = await page.evaluate(() => ({
          hidden_once: window.zenipHidden,
          served: window.zenipShownServed === true,
          faces: document.fonts.check('1em "Plus Jakarta Sans Latin"'),
        }));
        return look;
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
