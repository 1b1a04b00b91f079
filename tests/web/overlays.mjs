// What floats over the page stands where the reader can press it, at 1400, 900 and
// 390 px: with the run's log open in its viewer, "New folder inside" a folder of the
// page list makes the folder, and the notice that tells it stands above the viewer, its
// "Undo" pressed where it shows, which takes the folder back; and the "More steps" menu
// of the list's last row, that row at the foot of the list's room, opens where each of
// its steps can be pressed. Usage:
//   node overlays.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, until } from "./browser.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const summary = '.book-nav details[data-folder="section:guide"] > summary';
const folders = () =>
  readdirSync(join(bookFolder, "guide"), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);

// The page list at hand: on a narrow window, in its drawer.
async function pageList(page) {
  if (!(await page.isVisible(".nav-button"))) return;
  if ((await page.getAttribute(".book-screen", "data-drawer")) === "open") return;
  await page.click(".nav-button");
  await page.waitForSelector('.book-screen[data-drawer="open"] .nav-slot', { timeout: 30000 });
}

// Whether the element at the middle of `selector` is the control itself.
const pressedWhereItShows = (page, selector) =>
  page.$eval(selector, (node) => {
    const box = node.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return hit !== null && (hit === node || node.contains(hit));
  });

try {
  for (const [width, height] of [
    [1400, 900],
    [900, 900],
    [390, 844],
  ]) {
    await seen.step(`undo_over_a_viewer_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
      try {
        await pageList(page);
        await page.click('.nav-resource[data-resource="0"] .nav-resource-name');
        await page.waitForSelector('.resource-viewer[role="dialog"] .resource-viewer-text', { timeout: 30000 });
        await pageList(page);
        await page.hover(summary);
        await page.click(`${summary} [data-folder-more="guide"]`);
        await page.click(`${summary} [data-new-subfolder="guide"]`);
        await page.fill(".folder-dialog .step-name", `Drafts ${width}`);
        await page.click(".folder-dialog .step-confirm");
        await page.waitForSelector(".step-notice .step-undo", { timeout: 30000 });
        await until(() => folders().length === 1, () => `the new folder on disk (guide holds ${folders()})`);
        const notice = await page.textContent(".step-notice span");
        const pressable = await pressedWhereItShows(page, ".step-notice .step-undo");
        await page.screenshot({ path: join(shots, `overlays-undo-${width}.png`) });
        const viewerOpen = await page.isVisible(".resource-viewer");
        if (pressable) await page.click(".step-notice .step-undo");
        const undone = pressable && (await until(() => folders().length === 0, () => `the folder taken back (guide holds ${folders()})`));
        return { viewer_open: viewerOpen, notice, undo_pressed_where_it_shows: pressable, undone };
      } finally {
        await context.close();
      }
    });

    await seen.step(`menu_near_the_foot_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
      try {
        await pageList(page);
        // The list's last page, at the foot of the list's room.
        const key = await page.$$eval(".book-nav a.nav-page[data-page]", (links) => {
          const last = links.at(-1);
          last.parentElement.scrollIntoView({ block: "end" });
          return last.dataset.page;
        });
        const row = `.book-nav :is(li, summary):has(> a.nav-page[data-page="${key}"])`;
        await page.hover(row);
        await page.click(`${row} .nav-more[data-more="${key}"]`);
        await page.waitForSelector(`${row} .nav-menu:not([hidden])`, { timeout: 30000 });
        await page.screenshot({ path: join(shots, `overlays-menu-${width}.png`) });
        return await page.$eval(`${row} .nav-menu`, (menu) => {
          const steps = [...menu.children];
          const outOfReach = steps.filter((step) => {
            const box = step.getBoundingClientRect();
            const x = box.left + box.width / 2;
            const y = box.top + box.height / 2;
            if (x < 0 || y < 0 || x > window.innerWidth || y > window.innerHeight) return true;
            const hit = document.elementFromPoint(x, y);
            return hit === null || !(hit === step || step.contains(hit));
          });
          const name = (step) => step.getAttribute("aria-label");
          return { steps: steps.map(name), out_of_reach: outOfReach.map(name) };
        });
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
  seen.print();
}
