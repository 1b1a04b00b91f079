// The window around the page's text at 1400, 900 and 390 px, light and dark, with a
// session whose agent answered in three conversations, one of them still working on
// it, and questions waiting for the human: on the page alone and with the
// conversations panel open, nothing stands over the session row's steps, the top bar's
// badges and the conversations' pill stay whole inside the window, no box of the dock
// stands over the text column and a block's "+" touches neither the window's edge nor
// the text. Screenshots of each. Prints what each step saw. Usage:
//   node window_layout.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, layoutFaults, ready } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const scheme = async (page, wanted) => {
  await page.emulateMedia({ colorScheme: wanted });
  await page.waitForFunction((theme) => document.documentElement.dataset.theme === theme, wanted, { timeout: 30000 });
  await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => undefined))));
  await drawn(page);
};

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/guide`);
    await ready(page, "guide");
    // The pill tells all the conversations' news; "Waiting for you" shows its box (on a
    // narrow window, opened from its badge in the top bar).
    await page.waitForFunction(() => /need you .* working/.test(document.querySelector(".zc-toggle")?.textContent ?? ""), null, { timeout: 30000 });
    await page.waitForSelector("#waiting-for-you:not([hidden])", { timeout: 30000 });
    const pill = await page.textContent(".zc-toggle");
    for (const colours of ["light", "dark"]) {
      await seen.step(`page_${width}_${colours}`, async () => {
        await scheme(page, colours);
        if (width >= 1100 && (await page.getAttribute("#waiting-for-you", "data-folded")) !== null) await page.click("#waiting-for-you .float-badge");
        await page.hover("#page article.page .page-content > [data-block] >> nth=1");
        await page.screenshot({ path: join(shots, `window-page-${width}-${colours}.png`) });
        return { pill, ...(await layoutFaults(page)) };
      });
    }
    await page.click(".zc-toggle");
    await page.waitForSelector(".zc-panel:not([hidden]) .zc-thread", { timeout: 30000 });
    for (const colours of ["light", "dark"]) {
      await seen.step(`panel_${width}_${colours}`, async () => {
        await scheme(page, colours);
        await drawn(page);
        await page.screenshot({ path: join(shots, `window-panel-${width}-${colours}.png`) });
        return layoutFaults(page);
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
