// A card dragged on a board while the board scrolls under the pressed pointer, at 1400,
// 900 and 390 px: the human makes "Fresh card" with the column's "New page", reloads,
// presses the top card of "Todo", scrolls the board a column on with the wheel (so
// Fresh card now stands under the pointer) and drops into "In review". The card pressed
// moves; Fresh card keeps its column. Prints what each width wrote. Usage:
//   node view_drags.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, ready, until } from "./browser.mjs";

const [webFolder, url, book, folder, shots] = process.argv.slice(2);
const seen = new Observations();
const board = '.view-block[data-layout="board"]';
const column = (value) => `${board} .view-column[data-value="${value}"]`;
const status = (name) => readFileSync(join(folder, name), "utf8").split("\n").find((line) => line.startsWith("Status:"));

const browser = await launch(webFolder);
try {
  const { page } = await openAt(browser, `${url}/d/${book}/p/board`, 1400, { height: 900 });
  await seen.step("made", async () => {
    await page.click(`${column("🔨 Doing")} .view-new-page`);
    await page.fill(`${column("🔨 Doing")} .view-new-title`, "Fresh card");
    await page.press(`${column("🔨 Doing")} .view-new-title`, "Enter");
    await page.waitForSelector(`${column("🔨 Doing")} .view-card[data-page="fresh-card"]`, { timeout: 30000 });
    await until(() => status("fresh-card.md") === "Status: 🔨 Doing", "the new page's status");
    return status("fresh-card.md");
  });
  for (const [width, task] of [[1400, "task-1"], [900, "task-2"], [390, "task-3"]]) {
    await seen.step(`dragged_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await page.reload();
      await ready(page, "board");
      const card = page.locator(`${column("📝 Todo")} .view-card[data-page="${task}"]`);
      await card.scrollIntoViewIfNeeded();
      const top = await page.$eval(`${column("📝 Todo")} .view-card`, (node) => node.dataset.page);
      const box = await card.boundingBox();
      const step = await page.$$eval(`${board} .view-column`, (columns) => columns[1].getBoundingClientRect().left - columns[0].getBoundingClientRect().left);
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.wheel(step, 0);
      await page.waitForFunction(([selector, step]) => Math.abs(document.querySelector(selector).scrollLeft - step) < 2, [`${board} .view-board`, step], { timeout: 30000 });
      const under = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest("[data-move-page]")?.dataset.movePage ?? null, [box.x + box.width / 2, box.y + box.height / 2]);
      // The part of "In review" the board shows now.
      const target = await page.evaluate(([selector, frame]) => {
        const shown = document.querySelector(frame).getBoundingClientRect();
        const box = document.querySelector(selector).getBoundingClientRect();
        const left = Math.max(box.left, shown.left);
        const right = Math.min(box.right, shown.right);
        return { x: (left + right) / 2, y: box.top + box.height - 20 };
      }, [column("👀 In review"), `${board} .view-board`]);
      await page.mouse.move(target.x, target.y, { steps: 8 });
      await page.mouse.up();
      await page.screenshot({ path: join(shots, `view-drag-${width}.png`) });
      await until(() => status(`${task}.md`) !== "Status: 📝 Todo" || status("fresh-card.md") !== "Status: 🔨 Doing", "a page written");
      // Drawn again from the files written.
      await page.waitForSelector(`${column("👀 In review")} .view-card:is([data-page="${task}"], [data-page="fresh-card"])`, { timeout: 30000 });
      await page.screenshot({ path: join(shots, `view-drag-${width}.png`) });
      return { top, under, moved: status(`${task}.md`), fresh: status("fresh-card.md") };
    });
  }
} finally {
  await browser.close();
}
seen.print();
