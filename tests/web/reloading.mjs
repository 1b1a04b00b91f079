// A reload as a reader meets it, at 1400, 900 and 390 px: a long page left near its top
// (in the title's properties, in the room between two blocks), in its middle and at its
// end comes back with the block at the top edge exactly where it stood, on a page the
// server draws in parts and on one only the pages draw. Prints what each step saw. Usage:
//   node reloading.mjs <web folder> <server url> <book id> <page>...
import { Observations, launch, openAt, placeShown, rpc, settled, until } from "./browser.mjs";

const [webFolder, url, book, ...keys] = process.argv.slice(2);
const seen = new Observations();

// The place shown once the server holds it, noted by this load of the page. Looked at
// again until the two agree: a part of the page near the view that the browser lays out
// only after the scroll's frames, at its height in place of its room, has the window
// scrolled to keep the text read still, and the pages note the place anew.
async function reported(page, key) {
  const loaded = await page.evaluate(() => Math.floor(performance.timeOrigin));
  let left;
  await until(async () => {
    left = await placeShown(page, { keptBy: true });
    const reading = (await rpc(page, "document.get", { target: book })).reading;
    return reading?.page === key && reading.scroll === left.scroll && Date.parse(reading.at ?? "") >= loaded;
  }, () => `the place at ${left?.scroll} on ${key} reported`, { every: 100 });
  return left;
}

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    for (const key of keys) {
      await seen.step(`reload_${key}_${width}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/${key}`, width);
        try {
          await settled(page, key, { restored: true });
          const end = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
          const off = {};
          for (const [name, y] of [["top_85", 85], ["top_194", 194], ["middle", Math.round(end / 2)], ["end", end]]) {
            await page.evaluate((y) => window.scrollTo(0, y), y);
            await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
            const left = await reported(page, key);
            await page.reload();
            await settled(page, key, { restored: true });
            const now = await placeShown(page, { keptBy: true });
            const exact = now.block === left.block && Math.abs(now.below - left.below) <= 1 && Math.abs(now.scroll - left.scroll) <= 1;
            if (!exact) off[name] = { left, now };
          }
          return { off };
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
