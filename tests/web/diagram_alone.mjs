// A diagram document opened on its own asks nothing a diagram cannot answer: opened by
// its address in a new tab, reloaded in that tab, and reached from the book's tab in the
// top bar, at 1400, 900 and 390 px, it is drawn, and no call of the pages is answered an
// error (a diagram asked for a book's page answers one). Usage:
//   node diagram_alone.mjs <web folder> <server url> <book id> <diagram id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, diagram, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// Notes every call of the pages the server answers with an error, by its method and
// document.
function refusals(page) {
  const refused = [];
  page.on("response", (response) => {
    if (!response.url().endsWith("/api/rpc") || response.status() < 400) return;
    const { method, params } = JSON.parse(response.request().postData() ?? "{}");
    refused.push(`${method} ${params?.document ?? params?.target ?? ""} ${response.status()}`);
  });
  return refused;
}

const drawn = (page) => page.waitForSelector(`.diagram-screen[data-document="${diagram}"] .diagram[data-state="drawn"] svg`, { timeout: 30000 });

try {
  for (const [width, height] of [
    [1400, 900],
    [900, 900],
    [390, 844],
  ]) {
    await seen.step(`alone_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height } });
      const page = await context.newPage();
      const refused = refusals(page);
      try {
        await page.goto(`${url}/d/${diagram}`);
        await drawn(page);
        await page.reload();
        await drawn(page);
        await page.screenshot({ path: join(shots, `diagram-alone-${width}.png`) });
        return { drawn: true, refused };
      } finally {
        await context.close();
      }
    });
    await seen.step(`from_the_book_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
      const refused = refusals(page);
      try {
        // The strip shows the tabs that stand whole in it; the others are in the list of
        // every tab (its "⋯").
        const tab = page.locator(`.tab[href="/d/${diagram}"]`);
        if (await tab.isVisible()) {
          await tab.click();
        } else {
          await page.click("#tabs-more");
          await page.click(`.tabs-menu .tabs-menu-item[href="/d/${diagram}"]`);
        }
        await drawn(page);
        return { drawn: true, refused };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
  seen.print();
}
