// A place left at 62 % of a long docs page, opened in a new browser context (a new
// profile: nothing kept but what the server knows), at 1400x900, 1280x720, 1920x1080,
// 900x900 and 390x844: a page of workflow docs with a wide sequence diagram and others
// above the place, alerts, tables, code and lists, and a page of a compiler guide with
// long code, wide tables, nested lists, footnotes and a long "On this page". The page is
// read in one context and opened in a new one, as it comes or with its faces late (as
// on a slow network, past the moment the text would once show without them) and
// Mermaid's script held until the pages have drawn the page. Every frame from the
// load's start notes where the block left at stands under the top bar while the page's
// text shows; the step gives whether the first frame showing the text shows it in its
// own faces (in others it wraps anew once they come) and where it was left, and
// whether every frame after it does (no jump), once all is drawn.
// Usage: node first_visit_place_docs.mjs <web folder> <server url> <book id> <page keys, by commas> <screenshots>
import { join } from "node:path";
import { Observations, frames, launch, placeReported, placeShown, settled, windowSizes } from "./browser.mjs";

const [webFolder, url, book, keysText, shots] = process.argv.slice(2);
const keys = keysText.split(",");
const seen = new Observations();

// Each frame from the start: where the block stands below the top bar's edge while the
// page's text shows (the served page's or the pages' own), in which drawing, and whether
// the faces the text is set in had come.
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
        faces: document.fonts.check('1em "Plus Jakarta Sans Latin"'),
      });
    }
    if (window.zenipFrames.length < 400) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

async function readTo(width, height, key) {
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/${key}`);
    await settled(page, key);
    await page.evaluate(() => window.scrollTo(0, Math.round((document.documentElement.scrollHeight - innerHeight) * 0.62)));
    await frames(page);
    const left = await placeShown(page, { keptBy: true });
    // The diagrams' natural widths and the column's, as drawn.
    left.diagrams = await page.$$eval("#page .diagram svg[viewBox]", (svgs) => svgs.map((svg) => Math.round(Number(svg.getAttribute("viewBox").split(/[\s,]+/)[2]))));
    left.column = await page.$eval("#page .page-content", (node) => Math.round(node.getBoundingClientRect().width));
    await placeReported(page, book, key, left.block);
    return left;
  } finally {
    await context.close();
  }
}

// Requests matching `pattern` held until `release` resolves.
async function holdBack(page, pattern) {
  let open;
  const gate = new Promise((done) => (open = done));
  await page.route(pattern, async (route) => {
    await gate;
    await route.continue();
  });
  return open;
}

async function firstVisit(width, height, key, late) {
  const left = await readTo(width, height, key);
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    await context.addInitScript(watchFrames, left.block);
    const page = await context.newPage();
    if (late) {
      const faces = await holdBack(page, /\.woff2$/);
      const mermaid = await holdBack(page, /\/assets\/mermaid[^/]*\.js$/);
      await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "commit" });
      // The faces come a second and a half after the load's start, by the page's clock:
      // this wait's length is what is tried, faces later than the second after which the
      // served page used to show its text in others.
      await page.waitForFunction(() => performance.now() >= 1500, null, { timeout: 30000, polling: 50 });
      faces();
      // Mermaid once the pages have drawn the page themselves.
      await page.waitForFunction(() => document.querySelector("main.page-slot > article.page:not([data-served])") !== null, null, { timeout: 30000 });
      mermaid();
    } else {
      await page.goto(`${url}/d/${book}/p/${key}`);
    }
    await settled(page, key, { restored: true });
    await page.waitForFunction(() => document.fonts.status === "loaded" && [...document.querySelectorAll("#page .diagram")].every((place) => place.dataset.state === "drawn"), null, { timeout: 30000 });
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
    await frames(page);
    const shown = await page.evaluate(() => window.zenipFrames);
    await page.screenshot({ path: join(shots, `first-visit-place-${key}-${late ? "late" : "served"}-${width}x${height}.png`) });
    const first = shown[0];
    const off = (frame) => Math.abs(frame.off - left.below);
    const moved = shown.filter((frame) => off(frame) > 2);
    seen.seen[`measured_${key}_${late ? "late" : "served"}_${width}x${height}`] = { left, first, moved: moved.slice(0, 6), frames: shown.length };
    return {
      first_frame_in_faces: first?.faces === true,
      first_frame_at_place: first !== undefined && off(first) <= 2,
      every_frame_at_place: shown.length > 0 && moved.length === 0,
    };
  } finally {
    await context.close();
  }
}

const browser = await launch(webFolder);
try {
  for (const key of keys) {
    for (const late of [false, true]) {
      for (const [width, height] of windowSizes) await seen.step(`${key}_${late ? "late" : "served"}_${width}x${height}`, () => firstVisit(width, height, key, late));
    }
  }
} finally {
  await browser.close();
}
seen.print();
