// "On this page" after a click on a heading the page's end keeps below the reading
// line, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: the heading clicked is
// the one marked as read, and a heading above it once the reader scrolls up again.
// Usage: node contents_at_end.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, frames, launch, openAt, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const marked = (page) => page.$eval(".page-toc", (toc) => toc.querySelector('a[aria-current="true"]')?.textContent ?? null);

// The contents shown: the column beside the page, or the list "On this page" opens where
// the window has no room for it.
async function showContents(page) {
  if (await page.locator(".page-toc a").first().isVisible()) return;
  const button = page.locator(".contents-button");
  if (!(await button.isVisible())) await page.click(".narrow-menu-button");
  await button.click();
  await page.locator(".page-toc a").first().waitFor({ state: "visible", timeout: 30000 });
}

// Waits until the window stops moving (the jump to a heading and its hold under the bar).
async function settledScroll(page) {
  let last = -1;
  for (;;) {
    await frames(page);
    const now = await page.evaluate(() => window.scrollY);
    if (now === last) return now;
    last = now;
  }
}

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "last_heading", async (width, height) => {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/sections`, width, { height });
  try {
    await showContents(page);
    const link = page.locator('.page-toc a[data-heading="text-section-15"]');
    const box = await link.boundingBox();
    const pressed = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x, y)?.closest("a")?.textContent ?? null,
      [box.x + box.width / 2, box.y + box.height / 2],
    );
    await link.click();
    await settledScroll(page);
    const atTheEnd = await page.evaluate(() => Math.abs(window.scrollY + window.innerHeight - document.documentElement.scrollHeight) <= 1);
    const below = await page.evaluate(() => document.getElementById("text-section-15").getBoundingClientRect().top > 96);
    await showContents(page);
    const afterClick = await marked(page);
    await page.screenshot({ path: join(shots, `contents-at-end-${width}x${height}.png`) });
    if (width <= 1100) await page.keyboard.press("Escape");
    // The reader scrolls up: the heading above the reading line is the one marked again.
    await page.evaluate(() => window.scrollTo(0, document.getElementById("text-section-8").getBoundingClientRect().top + window.scrollY - 60));
    await settledScroll(page);
    await showContents(page);
    const scrolledUp = await marked(page);
    return { pressed, at_the_end: atTheEnd, below_the_line: below, marked: afterClick, scrolled_up: scrolledUp };
  } finally {
    await context.close();
  }
});
