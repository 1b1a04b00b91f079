// The marks beside a page's blocks, as a reader meets them on a page opened by its
// address, at 1400x900, 1280x720, 1920x1080, 1000x800, 900x900 and 390x844, with the
// conversations panel closed and (where it stands beside the page) open: each block's
// conversation number, brought into view with the wheel, stands beside its block and is
// what the pointer finds at its middle, and a click there opens that block's own
// conversation; each "+" of a block inside a run of the page's own HTML, shown by the
// pointer over its block, stands beside that block, is what the pointer finds there,
// and a click starts a conversation on that block. On a long page (drawn in parts the
// browser lays out near the view) as on a short one; there the first text under the
// title stands where it stands without its block's number.
// Usage:
//   node block_marks.mjs <web folder> <server url> <book id> <page> <blocks with a
//     conversation, comma-separated> <blocks inside runs of HTML, comma-separated> <screenshots>
// Every conversation on a block says "About <block>.".
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, settled } from "./browser.mjs";

const [webFolder, url, book, key, commented, inRuns, shots] = process.argv.slice(2);
const badgeBlocks = commented.split(",").filter((block) => block !== "");
const runBlocks = inRuns.split(",").filter((block) => block !== "");
const seen = new Observations();
mkdirSync(shots, { recursive: true });

const sizes = [
  [1400, 900],
  [1280, 720],
  [1920, 1080],
  [1000, 800],
  [900, 900],
  [390, 844],
];
// Narrower, the panel is a sheet over the whole window, hiding the page.
const panelBeside = (width) => width >= 860;

const inBlock = (block) => `#page [data-block="${block.replace(/["\\]/g, "\\$&")}"]`;
const badgeOf = (block) => `${inBlock(block)} > .zc-block-badges > .zc-badge`;
const plusOf = (block) => `${inBlock(block)} > .zc-margin`;
const panel = "#conversations";

// Until the window has stopped scrolling for three frames.
const atRest = (page) =>
  page.evaluate(
    () =>
      new Promise((done) => {
        let last = Number.NaN;
        let still = 0;
        const look = () => {
          still = scrollY === last ? still + 1 : 0;
          last = scrollY;
          if (still >= 3) done();
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }),
  );

// Turns the wheel over the text until the element stands in the middle of what the top
// bar leaves of the window (or the page can go no further): a part laid out as it comes
// near may move it meanwhile.
async function wheelTo(page, selector) {
  let scrolled = Number.NaN;
  for (let turn = 0; turn < 12; turn += 1) {
    const at = await page.evaluate((selector) => {
      const box = document.querySelector(selector).getBoundingClientRect();
      const column = document.querySelector("#page .page-content").getBoundingClientRect();
      const top = Math.max(0, document.querySelector(".top-bar").getBoundingClientRect().bottom);
      const middle = (top + innerHeight) / 2;
      const y = box.top + box.height / 2;
      return { x: column.left + Math.min(column.width / 2, 40), middle, off: y - middle, near: Math.abs(y - middle) < (innerHeight - top) / 4, scrolled: scrollY };
    }, selector);
    if (at.near || at.scrolled === scrolled) return;
    scrolled = at.scrolled;
    await page.mouse.move(at.x, at.middle);
    await page.mouse.wheel(0, at.off);
    await atRest(page);
  }
}

// Where the mark of `block` stands against its block, and what the pointer finds at its
// middle: `beside` when its middle is level with the block and the whole mark inside
// the window, on the block's right (a number) or left (a "+"); `reached` when the
// element at its middle is the mark itself.
const markPlace = (page, selector, side) =>
  page.evaluate(
    ([selector, side]) => {
      const mark = document.querySelector(selector);
      const box = mark.getBoundingClientRect();
      const block = mark.parentElement.closest("[data-block]").getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      const level = y >= block.top && y <= block.bottom;
      const inWindow = box.left >= 0 && box.right <= innerWidth && box.top >= 0 && box.bottom <= innerHeight;
      const sideways = side === "right" ? box.left >= block.left : box.right <= block.left;
      const hit = document.elementFromPoint(x, y);
      return {
        beside: level && inWindow && sideways,
        reached: hit === mark || (hit !== null && mark.contains(hit)),
        x,
        y,
        where: { mark: [Math.round(box.left), Math.round(box.top)], block: [Math.round(block.left), Math.round(block.top), Math.round(block.bottom)], hit: hit?.className ?? null },
      };
    },
    [selector, side],
  );

// Whether the first text under the title of a page drawn in parts stands where it
// stands without its block's numbers (null without parts or numbers there): the first
// blocks' first text keeps no margin, the title's being the one above it, and the
// numbers standing first in the block must not give it back.
async function firstTextKept(page) {
  const first = "#page .served-first > [data-block]:first-child";
  if ((await page.$(first)) === null) return null;
  await wheelTo(page, first);
  return page.evaluate((first) => {
    const block = document.querySelector(first);
    const badges = block?.querySelector(":scope > .zc-block-badges");
    if (badges === null || badges === undefined) return null;
    const text = block.querySelector(":scope > :not(.zc-margin, .zc-block-badges)");
    const shown = text.getBoundingClientRect().top;
    // Out of the block, not only hidden: which child stands first is what counts.
    const next = badges.nextSibling;
    badges.remove();
    const without = text.getBoundingClientRect().top;
    block.insertBefore(badges, next);
    return Math.abs(shown - without) < 0.5;
  }, first);
}

async function panelShown(page, shown) {
  await page.waitForSelector(panel, { state: shown ? "visible" : "hidden", timeout: 30000 });
  await atRest(page);
}

// Presses the element where it shows, as the human does; false when something else
// shows there.
async function pressWhereItShows(page, selector) {
  const at = await page.evaluate((selector) => {
    const node = document.querySelector(selector);
    if (node === null) return null;
    const box = node.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const hit = document.elementFromPoint(x, y);
    return hit === node || (hit !== null && node.contains(hit)) ? { x, y } : null;
  }, selector);
  if (at === null) return false;
  await page.mouse.click(at.x, at.y);
  return true;
}

// The panel as the step wants it: closed with its ×, or opened with the conversations
// button (the page may open with the conversation the reader left open).
async function setPanel(page, open) {
  if ((await page.isVisible(panel)) === open) return true;
  const pressed = await pressWhereItShows(page, open ? ".zc-toggle" : `${panel} .zc-close`);
  if (pressed) await panelShown(page, open);
  return pressed;
}

// The conversation the panel has open.
const openConversation = (page) =>
  page.evaluate((panel) => document.querySelector(`${panel}:not([hidden]) .zc-thread.zc-open`)?.textContent ?? null, panel);

async function badgesOf(page, open, faults) {
  for (const block of badgeBlocks) {
    const badge = badgeOf(block);
    if ((await page.$(badge)) === null) {
      faults.not_beside.push(block);
      continue;
    }
    await wheelTo(page, badge);
    const place = await markPlace(page, badge, "right");
    if (!place.beside) faults.not_beside.push({ block, ...place.where });
    if (!place.reached) {
      faults.covered.push({ block, ...place.where });
      continue;
    }
    await page.mouse.click(place.x, place.y);
    const about = `About ${block}.`;
    const opened = await page
      .waitForFunction(
        ([panel, about]) => document.querySelector(`${panel}:not([hidden]) .zc-thread.zc-open`)?.textContent.includes(about) === true,
        [panel, about],
        { timeout: 30000 },
      )
      .then(() => true, () => false);
    if (!opened) faults.not_opened.push({ block, open: await openConversation(page) });
    if (!open && !(await setPanel(page, false))) faults.not_opened.push({ block, panel: "not closed" });
  }
}

async function plusesOf(page, open, storageKey, faults) {
  for (const block of runBlocks) {
    const plus = plusOf(block);
    await wheelTo(page, inBlock(block));
    // The pointer over the block's text shows its "+".
    const text = await page.evaluate((selector) => {
      const box = document.querySelector(selector).getBoundingClientRect();
      return { x: box.left + Math.min(box.width / 2, 60), y: box.top + Math.min(box.height / 2, 10) };
    }, inBlock(block));
    await page.mouse.move(text.x, text.y);
    await page.waitForFunction((plus) => getComputedStyle(document.querySelector(plus)).opacity === "1", plus, { timeout: 30000 });
    const place = await markPlace(page, plus, "left");
    if (!place.beside) faults.plus_not_beside.push({ block, ...place.where });
    if (!place.reached) {
      faults.plus_covered.push({ block, ...place.where });
      continue;
    }
    await page.mouse.click(place.x, place.y);
    // The new conversation is on that block: its draft names it.
    const started = await page
      .waitForFunction(
        ([storageKey, block]) => JSON.parse(localStorage.getItem(storageKey) ?? "{}").spot?.anchor?.block === block,
        [storageKey, block],
        { timeout: 30000 },
      )
      .then(() => true, () => false);
    if (!started) faults.plus_not_started.push(block);
    // Escape in its field gives it up.
    await page.waitForFunction((panel) => document.activeElement === document.querySelector(`${panel} .zc-new-thread textarea`), panel, { timeout: 30000 });
    await page.keyboard.press("Escape");
    await page.waitForSelector(`${panel} .zc-new-thread`, { state: "detached", timeout: 30000 });
    if (!open && !(await setPanel(page, false))) faults.plus_not_started.push({ block, panel: "not closed" });
  }
}

const browser = await launch(webFolder);
try {
  for (const [width, height] of sizes) {
    for (const open of panelBeside(width) ? [false, true] : [false]) {
      const state = open ? "open" : "closed";
      await seen.step(`${key}_${width}x${height}_${state}`, async () => {
        const context = await browser.newContext({ viewport: { width, height } });
        try {
          const page = await context.newPage();
          await page.goto(`${url}/d/${book}/p/${key}`);
          await settled(page, key, { restored: true });
          await page.waitForFunction(
            (count) => performance.getEntriesByName("zenip-marks-shown").length > 0 && document.querySelectorAll("#page .zc-block-badges > .zc-badge").length === count,
            badgeBlocks.length,
            { timeout: 30000 },
          );
          const found = {
            parts: await page.evaluate(() => document.querySelector("#page .served-rest") !== null),
            first_kept: await firstTextKept(page),
            panel: await setPanel(page, open),
          };
          const faults = { not_beside: [], covered: [], not_opened: [], plus_not_beside: [], plus_covered: [], plus_not_started: [] };
          await badgesOf(page, open, faults);
          // The first run's blocks in view with their numbers, for whoever looks.
          if (runBlocks.length > 0) {
            await wheelTo(page, inBlock(runBlocks[0]));
            await page.screenshot({ path: join(shots, `block-marks-${key}-${width}x${height}-${state}.png`) });
          }
          await plusesOf(page, open, `zenip.draft.new.${book}.${key}`, faults);
          return { ...found, ...faults };
        } finally {
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
  seen.print();
}
