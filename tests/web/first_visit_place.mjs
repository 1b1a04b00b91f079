// A place left on a page, opened in a new browser context (a new profile: nothing kept
// but what the server knows), at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844:
// the page is read in one context, its place reported (leaveAt below), and a new
// context opens it. Every frame from the load's start notes where the block left at
// stands under the top bar while the page's text shows. The step gives whether the
// block left is inside a run of the page's own HTML, whether the first frame showing
// the text shows it where it was left, and whether every frame after it does (no
// jump), once all is drawn.
// Usage: node first_visit_place.mjs <web folder> <server url> <book id> <page key> <screenshots>
import { join } from "node:path";
import { Observations, frames, launch, placeReported, placeShown, ready, settled, windowSizes } from "./browser.mjs";

const [webFolder, url, book, key, shots] = process.argv.slice(2);
const seen = new Observations();

// Each frame from the start: where the block stands below the top bar's edge while the
// page's text shows (the served page's or the pages' own), and which drawing shows it.
function watchFrames(block) {
  window.zenipFrames = [];
  const frame = () => {
    const article = document.querySelector("main.page-slot > article.page");
    const bar = document.querySelector(".top-bar");
    const node = article?.querySelector(`.page-content [data-block="${CSS.escape(block)}"]`);
    if (article != null && bar !== null && node != null && article.checkVisibility({ visibilityProperty: true })) {
      window.zenipFrames.push({
        at: Math.round(performance.now()),
        off: Math.round(node.getBoundingClientRect().top - bar.getBoundingClientRect().bottom),
        served: article.dataset.served !== undefined,
      });
    }
    if (window.zenipFrames.length < 400) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// How the reader leaves the page: scrolled to 62 % of its length, or to the closed
// <details> nearest that, its box just above the top bar's edge, so that the place is
// kept by a paragraph inside it (a block of a run of the page's own HTML).
const leaveAt = {
  percent: () => window.scrollTo(0, Math.round((document.documentElement.scrollHeight - innerHeight) * 0.62)),
  in_details: () => {
    const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
    const goal = (document.documentElement.scrollHeight - innerHeight) * 0.62;
    const runs = [...document.querySelectorAll("#page .page-content .block-html-run:has(> details:not([open]))")];
    const near = runs.sort((one, other) => Math.abs(one.getBoundingClientRect().top + scrollY - goal) - Math.abs(other.getBoundingClientRect().top + scrollY - goal))[0];
    window.scrollBy(0, Math.round(near.getBoundingClientRect().bottom - edge + 2));
  },
};

async function readTo(width, height, how) {
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/${key}`);
    await settled(page, key);
    await page.evaluate(leaveAt[how]);
    await frames(page);
    const left = await placeShown(page, { keptBy: true });
    left.in_html = await page.$eval(`#page [data-block="${left.block}"]`, (node) => node.parentElement.closest(".block-html-run") !== null);
    await placeReported(page, book, key, left.block);
    return left;
  } finally {
    await context.close();
  }
}

async function firstVisit(width, height, how) {
  const left = await readTo(width, height, how);
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    await context.addInitScript(watchFrames, left.block);
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/${key}`);
    await settled(page, key, { restored: true });
    await page.waitForFunction(() => document.fonts.status === "loaded", null, { timeout: 30000 });
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
    await frames(page);
    const shown = await page.evaluate(() => window.zenipFrames);
    await page.screenshot({ path: join(shots, `first-visit-place-${how}-${width}x${height}.png`) });
    const first = shown[0];
    const off = (frame) => Math.abs(frame.off - left.below);
    const moved = shown.filter((frame) => off(frame) > 2);
    seen.seen[`measured_${how}_${width}x${height}`] = { left, first, moved: moved.slice(0, 6), frames: shown.length };
    return {
      left_in_html: left.in_html,
      first_frame_at_place: first !== undefined && off(first) <= 2,
      every_frame_at_place: shown.length > 0 && moved.length === 0,
    };
  } finally {
    await context.close();
  }
}

const browser = await launch(webFolder);
try {
  for (const how of Object.keys(leaveAt)) {
    for (const [width, height] of windowSizes) await seen.step(`${how}_${width}x${height}`, () => firstVisit(width, height, how));
  }
} finally {
  await browser.close();
}
seen.print();
