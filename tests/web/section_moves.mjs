// The page list's sections moved and moved back from their headings at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844, with sections of the default order not
// shown (no favourites, no archive, no resources): "Move section up" on Pages, then
// "Move section down", and the order is the default again, so `appearance.sections`
// leaves config.toml. Each move is pressed where the human sees it (elementFromPoint).
// Usage: node section_moves.mjs <web folder> <server url> <book id> <config file> <screenshots>
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, stepInEachWindow, until } from "./browser.mjs";

const [webFolder, url, book, config, shots] = process.argv.slice(2);
const seen = new Observations();
const written = () => {
  const line = (existsSync(config) ? readFileSync(config, "utf8") : "").split("\n").find((each) => each.startsWith("sections"));
  return line ?? null;
};
const shownOrder = (page) =>
  page.$$eval(".book-nav [data-nav-section]", (nodes) => [...new Set(nodes.map((node) => node.dataset.navSection))]);

// Presses the move of the Pages section, as the human does: over its heading, then the
// button in the middle of its box, which must be what the window shows there.
async function move(page, label) {
  const heading = page.locator('.book-nav .nav-section-steps[data-moves="pages"]').locator("..");
  await heading.hover();
  const button = page.locator(`.book-nav [data-moves="pages"] [aria-label="${label}"]`);
  await button.waitFor({ state: "visible", timeout: 30000 });
  const box = await button.boundingBox();
  const hit = await page.evaluate(
    ([x, y]) => document.elementFromPoint(x, y)?.closest("button")?.getAttribute("aria-label") ?? null,
    [box.x + box.width / 2, box.y + box.height / 2],
  );
  if (hit !== label) throw new Error(`"${label}" is covered by ${hit}`);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "up_and_down", async (width, height) => {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
  try {
    if (width <= 900) await page.click(".nav-button");
    await page.waitForSelector('.book-nav [data-moves="pages"]', { state: "attached", timeout: 30000 });
    const before = await shownOrder(page);
    await move(page, "Move section up");
    await until(() => written() !== null, "the order in config.toml");
    const up = written();
    await page.waitForFunction(() => {
      const names = [...document.querySelectorAll(".book-nav [data-nav-section]")].map((node) => node.dataset.navSection);
      return names.indexOf("pages") < names.indexOf("conversations");
    }, null, { timeout: 30000 });
    const moved = await shownOrder(page);
    await move(page, "Move section down");
    await page.waitForFunction(() => {
      const names = [...document.querySelectorAll(".book-nav [data-nav-section]")].map((node) => node.dataset.navSection);
      return names.indexOf("pages") > names.indexOf("conversations");
    }, null, { timeout: 30000 });
    // The move back is written once the page shows it; the key then gone, or still there.
    await until(() => written() !== up, "the second move in config.toml");
    const back = written();
    await page.screenshot({ path: join(shots, `section-moves-${width}x${height}.png`) });
    return { before, up, moved, after: await shownOrder(page), back };
  } finally {
    await context.close();
  }
});
