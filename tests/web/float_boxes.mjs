// The floating boxes ("Waiting for you", Agents) in a browser against a running zenip
// server, with a permission request of an agent in herdr pane w1:p7 waiting, a questions
// form open and two agents: each box is as tall as what it holds (none of them holds
// more than its limit here), so nothing in it is cut at its edge, every button in it
// is pressed where it stands, and no box covers a card of the page's board. At 1400 px
// beside the text and in the open conversations panel, at 900 and 390 px opened
// from the top bar. Usage:
//   node float_boxes.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, waitingPermissionRequest } from "./browser.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

// The agent in pane w1:p7 asks to run a command; its hook waits for the human's answer
// until the script ends.
const request = waitingPermissionRequest(zenip, home);

// What the open boxes show: those cut at their edge (they scroll while what they hold is
// within their limit), the buttons whose centre shows something else, and the cards of
// the board whose shown part lies under a box.
const boxesSeen = (page) =>
  page.evaluate(() => {
    const open = [...document.querySelectorAll(".float-dock > [data-box]:not([data-folded]):not([hidden])")];
    // The dock itself scrolls only beyond its own limit: a box cut at the dock's edge is cut too.
    const dock = document.querySelector(".float-dock");
    const cut = [dock, ...open].filter((box) => box.scrollHeight > box.clientHeight + 1).map((box) => box.dataset.box ?? "dock");
    const covered = [];
    for (const box of open) {
      for (const button of box.querySelectorAll("button")) {
        if (button.offsetParent === null) continue;
        button.scrollIntoView({ block: "nearest" });
        const rect = button.getBoundingClientRect();
        const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
        const whole = rect.top >= box.getBoundingClientRect().top - 0.5 && rect.bottom <= box.getBoundingClientRect().bottom + 0.5;
        if (!whole || hit === null || !(hit === button || button.contains(hit))) covered.push(`${box.dataset.box}: ${button.textContent.trim()}`);
      }
    }
    const boxes = open.map((box) => box.getBoundingClientRect());
    const cards = [];
    for (const card of document.querySelectorAll(".view-board .view-card")) {
      const board = card.closest(".view-board").getBoundingClientRect();
      const own = card.getBoundingClientRect();
      const shown = { left: Math.max(own.left, board.left), right: Math.min(own.right, board.right), top: own.top, bottom: own.bottom };
      if (shown.right <= shown.left) continue;
      const under = boxes.some((b) => shown.left < b.right && shown.right > b.left && shown.top < b.bottom && shown.bottom > b.top);
      if (under) cards.push(card.textContent.trim());
    }
    return { open: open.map((box) => box.dataset.box).sort(), cut, covered_buttons: covered, cards_covered: cards };
  });

const browser = await launch(webFolder);
try {
  for (const [width, height] of [
    [1400, 900],
    [900, 900],
    [390, 844],
  ]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
    try {
      await page.waitForSelector(".zp-waiting .zp-request", { state: "attached", timeout: 30000 });
      await page.waitForSelector('.agent-panel .agent[data-name="coder"]', { state: "attached", timeout: 30000 });
      const panelOpen = () => page.$eval("#conversations", (panel) => !panel.hidden);
      if (width === 1400) {
        // Beside the text, the panel closed; then in the open panel.
        if (await panelOpen()) await page.click(".zc-close");
        await page.waitForFunction(() => document.querySelector(".float-dock")?.dataset.place === "margin", null, { timeout: 30000 });
        // The board's last column stands beside the boxes' margin, the page scrolled to it.
        await page.evaluate(() => document.querySelector(".view-board .view-column:last-child .view-card:last-child")?.scrollIntoView({ block: "end" }));
        await seen.step(`margin_${width}`, () => boxesSeen(page));
        await page.screenshot({ path: join(shots, `float-boxes-margin-${width}.png`) });
        await page.click(".zc-toggle");
        await page.waitForFunction(() => document.querySelector(".float-dock")?.dataset.place === "panel", null, { timeout: 30000 });
        await seen.step(`panel_${width}`, () => boxesSeen(page));
        await page.screenshot({ path: join(shots, `float-boxes-panel-${width}.png`) });
      } else {
        if (await panelOpen()) await page.click(".zc-close");
        await page.waitForFunction(() => document.querySelector(".float-dock")?.dataset.place === "bar", null, { timeout: 30000 });
        // Each box opened from its badge in the top bar, as a menu under it.
        for (const name of ["waiting", "agents"]) {
          await seen.step(`${name}_${width}`, async () => {
            await page.click(`.float-dock > [data-box="${name}"] .float-badge`);
            await page.waitForSelector(`.float-dock > [data-box="${name}"]:not([data-folded])`, { timeout: 30000 });
            // A box opened as a menu stands over the page until it is folded again.
            const boxes = await boxesSeen(page);
            delete boxes.cards_covered;
            await page.screenshot({ path: join(shots, `float-boxes-${name}-${width}.png`) });
            await page.keyboard.press("Escape");
            await page.waitForSelector(`.float-dock > [data-box="${name}"][data-folded]`, { timeout: 30000 });
            return boxes;
          });
        }
      }
    } finally {
      await context.close();
    }
  }
} finally {
  await browser.close();
  await request.end();
  seen.print();
}
