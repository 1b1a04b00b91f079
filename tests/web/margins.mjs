// Where the floating boxes, the conversations' summary and a block's conversation numbers
// stand, at the window sizes people use, with five agents, three questions forms waiting
// and a long summary: beside the text "On this page" keeps every entry pressable however
// much the boxes below it hold; in the open panel beside the page the boxes stand whole
// (the Agents box up to its bounded height, inside which it scrolls) and every button in
// them is pressed where it shows, the panel's heading stays over
// them as they scroll, the summary whole inside the window; in the top bar nothing is cut; at the top of a page the page list ends inside
// the window, its last step pressable; and a block's numbers stand on none of its
// words, each pressed where it shows. Usage:
//   node margins.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, layoutFaults, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// The home page with all that floats beside it come, the panel as `panel` says.
async function desk(width, height, panel) {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
  await page.waitForSelector('.agent-panel .agent[data-name="writer"]', { state: "attached", timeout: 30000 });
  await page.waitForFunction(() => document.querySelectorAll("#waiting-for-you .zq-waiting-block").length === 3, null, { timeout: 30000 });
  await page.waitForFunction(() => /working/.test(document.querySelector(".zc-toggle")?.textContent ?? ""), null, { timeout: 30000 });
  const open = await page.$eval("#conversations", (node) => !node.hidden);
  if (open !== panel) await page.click(panel ? ".zc-toggle" : ".zc-close");
  await page.waitForSelector(panel ? "#conversations:not([hidden])" : "#conversations[hidden]", { state: "attached", timeout: 30000 });
  // Whether the element at the middle of `node` is `node` itself, inside the window.
  await page.evaluate(() => {
    window.pressedWhereItShows = (node) => {
      const box = node.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      if (box.width === 0 || x < 0 || y < 0 || x > innerWidth || y > innerHeight) return false;
      const hit = document.elementFromPoint(x, y);
      return hit !== null && (hit === node || node.contains(hit));
    };
  });
  await drawn(page);
  return { context, page };
}

// Runs `look` on the desk at `width`×`height`, with a screenshot named `name`.
async function looking(name, width, height, panel, look) {
  const { context, page } = await desk(width, height, panel);
  try {
    const found = await look(page);
    await page.screenshot({ path: join(shots, `overlays-${name}.png`) });
    return found;
  } finally {
    await context.close();
  }
}

try {
  for (const [width, height] of [
    [1400, 900],
    [1920, 1080],
  ]) {
    await seen.step(`contents_${width}x${height}`, () =>
      looking(`contents-${width}x${height}`, width, height, false, (page) =>
        page.evaluate(() => {
          const press = window.pressedWhereItShows;
          const entries = [...document.querySelectorAll(".toc-slot .page-toc a")];
          return { entries: entries.length, pressed: entries.filter(press).length };
        }),
      ),
    );
  }

  for (const [width, height] of [
    [1400, 900],
    [1280, 720],
    [900, 900],
  ]) {
    await seen.step(`panel_${width}x${height}`, () =>
      looking(`panel-${width}x${height}`, width, height, true, async (page) => {
        await page.waitForFunction(() => document.querySelector(".float-dock")?.dataset.place === "panel", null, { timeout: 30000 });
        return page.evaluate(async () => {
          const press = window.pressedWhereItShows;
          const panel = document.getElementById("conversations");
          const dock = document.querySelector(".float-dock");
          panel.scrollTop = 0;
          const boxes = [...dock.children].filter((box) => box.getClientRects().length > 0);
          // The Agents box keeps a bounded height in the panel and scrolls inside it (a
          // long team would push what waits for the human below the window): standing
          // at that bound, it is not cut.
          const bounded = (box) => box.dataset.box === "agents" && box.getBoundingClientRect().height >= innerHeight * 0.4 - 1;
          const cut = [dock, ...boxes].filter((box) => box.scrollHeight > box.clientHeight + 1 && !bounded(box)).map((box) => box.dataset.box ?? box.className);
          const covered = [];
          for (const button of dock.querySelectorAll("button, a[href]")) {
            if (button.getClientRects().length === 0) continue;
            button.scrollIntoView({ block: "nearest" });
            await new Promise((done) => requestAnimationFrame(done));
            if (!press(button)) covered.push(button.textContent.trim().slice(0, 30));
          }
          const summary = document.querySelector(".zc-toggle").getBoundingClientRect();
          const summaryWhole = summary.left >= -0.5 && summary.right <= document.documentElement.clientWidth + 0.5;
          // The boxes scrolled under the panel's heading, which stays over them.
          const head = panel.querySelector(".zc-panel-head");
          panel.scrollTop = dock.offsetTop + head.offsetHeight;
          await new Promise((done) => requestAnimationFrame(done));
          if (!press(panel.querySelector(".zc-close"))) covered.push("the panel's heading");
          return { cut, covered, summary_whole: summaryWhole };
        });
      }),
    );
  }

  for (const [width, height] of [
    [900, 900],
    [390, 844],
  ]) {
    await seen.step(`bar_${width}x${height}`, () =>
      looking(`bar-${width}x${height}`, width, height, false, async (page) => ({ top_bar_cut: (await layoutFaults(page)).top_bar_cut })),
    );
  }

  for (const [width, height] of [
    [1400, 900],
    [1280, 720],
  ]) {
    await seen.step(`page_list_end_${width}x${height}`, () =>
      looking(`page-list-${width}x${height}`, width, height, false, (page) =>
        page.evaluate(async () => {
          const press = window.pressedWhereItShows;
          window.scrollTo(0, 0);
          const list = document.querySelector(".nav-slot");
          const endsInside = list.getBoundingClientRect().bottom <= window.innerHeight + 0.5;
          list.scrollTop = list.scrollHeight;
          await new Promise((done) => requestAnimationFrame(done));
          const steps = [...list.querySelectorAll("button")].filter((node) => node.getClientRects().length > 0);
          const last = steps.at(-1);
          return { ends_inside: endsInside, last_step: last.getAttribute("aria-label") ?? last.textContent, pressed: press(last) };
        }),
      ),
    );
  }

  for (const [width, height, panel] of [
    [1400, 900, true],
    [900, 900, false],
    [390, 844, false],
  ]) {
    const name = `${width}x${height}${panel ? "_panel" : ""}`;
    await seen.step(`numbers_${name}`, () =>
      looking(`numbers-${name}`, width, height, panel, async (page) => {
        await page.waitForSelector('#page [data-block="desk/1"] .zc-badge', { timeout: 30000 });
        return page.evaluate(() => {
          const press = window.pressedWhereItShows;
          const block = document.querySelector('#page [data-block="desk/1"]');
          block.scrollIntoView({ block: "center" });
          const numbers = [...block.querySelectorAll(".zc-block-badges .zc-badge")];
          const boxes = numbers.map((number) => number.getBoundingClientRect());
          const meets = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
          const under = new Set();
          const walker = document.createTreeWalker(block.querySelector("p"), NodeFilter.SHOW_TEXT);
          for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) {
            for (const word of text.textContent.matchAll(/\S+/g)) {
              const range = document.createRange();
              range.setStart(text, word.index);
              range.setEnd(text, word.index + word[0].length);
              if ([...range.getClientRects()].some((rect) => boxes.some((box) => meets(rect, box)))) under.add(word[0]);
            }
          }
          return { numbers: numbers.length, pressed: numbers.filter(press).length, words_under: [...under] };
        });
      }),
    );
  }
} finally {
  await browser.close();
  seen.print();
}
