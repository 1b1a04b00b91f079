// The parts of an SVG picture a plugin draws, at 1400, 900 and 390 px: a group marked
// with "data-zenip-part", a shape named by its "id" and a text in no marked group each
// take a click and the keyboard; the human starts a conversation on the id and on the
// text, and each one's number stands on its part. Prints what each width saw.
// Usage: node plugin_picture_parts.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, screenshotBothThemes, until } from "./browser.mjs";
import { pluginPages, threadsOf } from "./plugin_page.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

// Starts the conversation being written; answers the part it is on once its number stands on it.
async function start(page, width, part, body) {
  const heading = await page.textContent(".zc-new-thread h3");
  await page.fill(".zc-new-thread textarea", body);
  await page.click('button:text("Start the conversation")');
  const thread = await until(async () => (await threadsOf(page, book)).find((candidate) => candidate.body === body), `the conversation “${body}”`);
  await page.waitForSelector(`.plugin-host svg .zc-node-number[data-thread="${thread.id}"]`, { state: "attached" });
  const marked = await page.$eval(
    part,
    (node, id) => node.classList.contains("zc-marked") && (node.getAttribute("data-threads") ?? "").split(" ").includes(id),
    thread.id,
  );
  // Below 860 px the conversations are a sheet over the page: the human closes it to see the page.
  if (width < 860) await page.click(".zc-close");
  return { heading, part: thread.refs[0].anchor.part, marked };
}

const browser = await launch(webFolder);
try {
  const openAtWidth = pluginPages(browser, url, book, bookFolder);
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAtWidth(width);
    const picture = ".plugin-host svg";
    await page.waitForSelector(`${picture} #busy[role="button"]`);

    await seen.step(`parts_${width}`, () =>
      page.$$eval(`${picture} [role="button"]`, (nodes) =>
        nodes.map((node) => `${node.localName} ${node.getAttribute("role")} ${node.getAttribute("tabindex")} ${node.getAttribute("aria-label")}`),
      ),
    );

    await seen.step(`id_part_${width}`, async () => {
      await page.click(`${picture} #busy`);
      return start(page, width, `${picture} #busy`, `Busy at ${width}`);
    });

    await seen.step(`text_part_${width}`, async () => {
      await page.click(`${picture} > text`);
      return start(page, width, `${picture} > text`, `Done at ${width}`);
    });

    await seen.step(`by_keyboard_${width}`, async () => {
      await page.focus(`${picture} [data-zenip-part="idle"]`);
      await page.keyboard.press("Enter");
      return page.textContent(".zc-new-thread h3");
    });
    if (width < 860) await page.click(".zc-close");
    await screenshotBothThemes(page, join(shots, `plugin_picture_parts-${width}`));
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
