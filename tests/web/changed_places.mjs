// Marks on a picture whose file is replaced, in a browser against a running zenip server:
// the conversation is open at 1400, 900 and 390 px; then the picture's file is replaced,
// and on each page still open the reference and the mark say the place changed since it
// was marked.
// Usage: node changed_places.mjs <web folder> <server url> <book id> <thread> <the picture's file>
//        <another picture> <screenshot folder>
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, thread, picture, another, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const chip = `.zc-thread[data-thread="${thread}"] .zc-ref`;
const mark = `.zc-region[data-thread="${thread}"]`;

// The chip's words, the mark's name, whether it is drawn dashed, and what the page says
// under the picture, when it says something, with whether it stands whole in the window.
const state = (page) =>
  page.evaluate(
    ([chip, mark, thread]) => {
      const node = document.querySelector(mark);
      const said = {
        chip: document.querySelector(chip).textContent.replace(/\s+/g, " ").trim(),
        mark: node.getAttribute("aria-label"),
        dashed: getComputedStyle(node).borderTopStyle === "dashed",
      };
      // The picture drawn is the file as it is now: the new one is 800 px wide.
      said.picture_width = node.closest(".zc-picture-frame").querySelector("img").naturalWidth;
      const note = document.querySelector(`.zc-region-changed[data-thread="${thread}"]`);
      if (note === null) return said;
      const box = note.getBoundingClientRect();
      return { ...said, note: note.textContent, note_in_view: box.left >= 0 && box.right <= window.innerWidth && box.height < 40 };
    },
    [chip, mark, thread],
  );

// Brings the mark into view as the human scrolls to it. The pages may draw the picture's
// block again after its marks say the change (the file's own update comes on its own),
// and a node replaced while it is scrolled to is looked for anew.
async function scrollToMark(page) {
  for (let tries = 1; ; ++tries) {
    try {
      await page.locator(mark).scrollIntoViewIfNeeded({ timeout: 30000 });
      return;
    } catch (error) {
      if (tries >= 5 || !String(error).includes("not attached")) throw error;
    }
  }
}

const pages = [];
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/${thread}`);
    await ready(page, "index");
    pages.push({ width, page });
    await seen.step(`before_${width}`, async () => {
      await page.waitForSelector(chip, { timeout: 30000 });
      await page.waitForSelector(mark, { state: "attached", timeout: 30000 });
      await page.waitForFunction((mark) => document.querySelector(mark)?.closest(".zc-picture-frame").querySelector("img").naturalWidth > 0, mark, { timeout: 30000 });
      return state(page);
    });
  }
  copyFileSync(another, picture);
  for (const { width, page } of pages) {
    await seen.step(`after_${width}`, async () => {
      await page.waitForSelector(`${chip}.zc-ref-changed`, { timeout: 30000 });
      await page.waitForSelector(`${mark}.zc-changed`, { state: "attached", timeout: 30000 });
      await page.waitForFunction((mark) => document.querySelector(mark)?.closest(".zc-picture-frame").querySelector("img").naturalWidth === 800, mark, { timeout: 30000 });
      await page.screenshot({ path: join(shots, `changed-place-thread-${width}.png`) });
      // The panel covers the page at the narrow width: the human closes it to see the picture.
      if (width === 390 && (await page.isVisible(".zc-close"))) await page.click(".zc-close");
      await scrollToMark(page);
      await page.screenshot({ path: join(shots, `changed-place-mark-${width}.png`) });
      return state(page);
    });
  }
} finally {
  await browser.close();
}
seen.print();
