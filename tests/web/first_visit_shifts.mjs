// What moves on a first visit, in a new browser context that kept nothing, at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844, in a session with agents, a request waiting
// for the human and a conversation on the page:
// - a heading far down a long page the server drew in parts, reached by its address
//   ("#section-10"), with the pager at the page's foot: the layout shift of the page's
//   own nodes (the pager among them), the heading under the top bar, and the pager's
//   "Next" found where it shows once the reader has wheeled down to it;
// - a heading among pictures that name no size ("#pictures"), the pictures' bytes held
//   back until the served page has shown: the layout shift of the page's nodes, the
//   place kept (the heading stands where it first showed), and the heading found there;
// - the page at its top, the boxes beside the text (or in the top bar) coming one after
//   another: the layout shift of the boxes, and the conversations' button pressed where
//   it shows opens the panel.
// Each layout shift is summed over the entries without the reader's input, from the
// sources inside the part named; each load's is printed for the failure's message.
// Usage: node first_visit_shifts.mjs <web folder> <server url> <book id> <zenip> <home> <pane> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready, waitingPermissionRequest, windowSizes as sizes } from "./browser.mjs";

const [webFolder, url, book, zenip, home, pane, shots] = process.argv.slice(2);
const seen = new Observations();

// Every layout-shift entry of the load, with the nodes it moved, noted from the start.
function watchShifts() {
  window.zenipShifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.hadRecentInput) window.zenipShifts.push({ value: entry.value, nodes: entry.sources.map((source) => source.node ?? null) });
    }
  }).observe({ type: "layout-shift", buffered: true });
}

// The shift of the entries that moved a node inside what `selector` finds.
const shiftOf = (page, selector) =>
  page.evaluate((selector) => {
    const inside = (node) => {
      const element = node?.nodeType === Node.ELEMENT_NODE ? node : node?.parentElement;
      return element != null && element.closest(selector) !== null;
    };
    const sum = window.zenipShifts.filter((entry) => entry.nodes.some(inside)).reduce((total, entry) => total + entry.value, 0);
    return Math.round(sum * 10000) / 10000;
  }, selector);

const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// The page drawn by the pages, its faces and pictures come, every box has had its first
// word and the room held for them is let go, and two frames have passed.
// (The conversations' button shows on a page that has conversations: `boxes` names the
// boxes waited for.)
async function atRest(page, key, boxes = ["#waiting-for-you", ".agent-panel", ".zc-toggle"]) {
  await ready(page, key);
  await page.waitForFunction(
    (boxes) =>
      document.fonts.status === "loaded" &&
      Array.from(document.querySelectorAll("#page img")).every((picture) => picture.complete) &&
      document.documentElement.dataset.floatHeld === undefined &&
      boxes.every((selector) => {
        const box = document.querySelector(selector);
        return box !== null && box.closest("[hidden]") === null;
      }),
    boxes,
    { timeout: 30000 },
  );
  await frames(page);
}

// Where the heading stands under the top bar, and whether it is what shows at its first words.
const headingSeen = (page, id) =>
  page.evaluate((id) => {
    const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const heading = document.getElementById(id);
    const box = heading.getBoundingClientRect();
    const found = document.elementFromPoint(box.left + 8, box.top + box.height / 2);
    return { top: Math.round(box.top), below_bar: Math.round(box.top - bar), found: found !== null && heading.contains(found) };
  }, id);

// The element at the middle of what `selector` finds is it, or inside it.
const foundAt = (page, selector) =>
  page.evaluate((selector) => {
    const target = document.querySelector(selector);
    if (target === null) return false;
    const box = target.getBoundingClientRect();
    const found = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return found !== null && target.contains(found) ? true : { found: found?.tagName ?? null, class: found?.getAttribute("class") ?? null, box: [box.left, box.top, box.width, box.height].map(Math.round) };
  }, selector);

// The reader wheels until what `selector` finds stands in the window, then it is looked for there.
async function wheelTo(page, selector) {
  const middle = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight / 2 }));
  await page.mouse.move(middle.x, middle.y);
  for (let turn = 0; turn < 20; turn += 1) {
    const off = await page.$eval(selector, (node) => {
      const box = node.getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight ? 0 : box.top - innerHeight / 2;
    });
    if (off === 0) break;
    const before = await page.evaluate(() => scrollY);
    await page.mouse.wheel(0, off);
    await page.waitForFunction((before) => scrollY !== before, before, { timeout: 5000 }).catch(() => undefined);
    await frames(page);
  }
  return foundAt(page, selector);
}

async function newPage(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  await page.addInitScript(watchShifts);
  return { context, page };
}

async function headingInParts(width, height) {
  const { context, page } = await newPage(width, height);
  try {
    await page.goto(`${url}/d/${book}/p/1-guide#section-10`);
    await atRest(page, "1-guide");
    const shift = await shiftOf(page, "article.page");
    const heading = await headingSeen(page, "section-10");
    await page.screenshot({ path: join(shots, `first-visit-section-10-${width}.png`) });
    // The reader wheels down to the pager.
    const next = await wheelTo(page, "#page nav.pager .pager-next");
    seen.seen[`measured_heading_${width}x${height}`] = { shift, heading };
    return { page_shift_small: shift < 0.01, heading_under_bar: heading.below_bar >= 0 && heading.below_bar <= 40, heading_found: heading.found, next_found: next };
  } finally {
    await context.close();
  }
}

async function headingAmongPictures(width, height) {
  const { context, page } = await newPage(width, height);
  try {
    // The pictures' bytes come once the served page has shown, as a slow answer brings
    // them. (A wheel or a key before the document's load event, which waits for them,
    // moves nothing in the headless browser: the reader's moves are not shown here.)
    let release;
    const gate = new Promise((done) => (release = done));
    await page.route(/\/api\/file\/.*\.png/, async (route) => {
      await gate;
      await route.continue();
    });
    await page.goto(`${url}/d/${book}/p/2-figures#pictures`, { waitUntil: "commit" });
    await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
    await frames(page);
    const before = await headingSeen(page, "pictures");
    release();
    await atRest(page, "2-figures", ["#waiting-for-you", ".agent-panel"]);
    const shift = await shiftOf(page, "article.page");
    const after = await headingSeen(page, "pictures");
    await page.screenshot({ path: join(shots, `first-visit-pictures-${width}.png`) });
    seen.seen[`measured_pictures_${width}x${height}`] = { shift, before, after };
    return { page_shift_small: shift < 0.01, place_kept: Math.abs(after.top - before.top) <= 2, heading_found: after.found };
  } finally {
    await context.close();
  }
}

async function boxesComing(width, height) {
  const { context, page } = await newPage(width, height);
  try {
    await page.goto(`${url}/d/${book}/p/1-guide`);
    await atRest(page, "1-guide");
    const shift = await shiftOf(page, ".float-dock");
    await page.screenshot({ path: join(shots, `first-visit-boxes-${width}.png`) });
    const pressed = await foundAt(page, ".float-dock > .zc-toggle");
    if (pressed === true) {
      const button = await page.$eval(".float-dock > .zc-toggle", (node) => {
        const box = node.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      });
      await page.mouse.click(button.x, button.y);
      await page.waitForSelector("#conversations:not([hidden])", { timeout: 30000 });
    }
    seen.seen[`measured_boxes_${width}x${height}`] = { shift };
    return { boxes_shift_small: shift < 0.01, conversations_pressed: pressed };
  } finally {
    await context.close();
  }
}

const request = waitingPermissionRequest(zenip, home, pane);
const browser = await launch(webFolder);
try {
  for (const [width, height] of sizes) {
    await seen.step(`heading_${width}x${height}`, () => headingInParts(width, height));
    await seen.step(`pictures_${width}x${height}`, () => headingAmongPictures(width, height));
    await seen.step(`boxes_${width}x${height}`, () => boxesComing(width, height));
  }
} finally {
  await browser.close();
  await request.end();
}
seen.print();
