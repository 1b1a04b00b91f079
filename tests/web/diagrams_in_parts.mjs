// What moves on a first visit to a long page the server drew in parts, among its
// diagrams, in a new browser context that kept nothing, at 1400x900, 1280x720,
// 1920x1080, 900x900 and 390x844, as the pages take the served page over and draw the
// diagrams (Mermaid's script held back until the pages have taken the page over, as a
// slow answer brings it):
//   reading  the page opened where a reading was left, part way down a diagram in a
//            later part, diagrams drawn in the parts above it
//   heading  the page opened by the address of a heading right under a diagram in a
//            later part
// The layout shift is summed over the entries without the reader's input from the
// page's start; the place is where it stood when the served page showed; each sequence
// diagram, drawn, stands as tall as the room the served page gave it.
// Usage: node diagrams_in_parts.mjs <web folder> <server url> <book ids, comma-separated> <screenshots> <case> <block> <share> <heading>
import { join } from "node:path";
import { Observations, diagramsDrawnInFaces, frames, holdMermaid, launch, rpcOrThrow, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, books, shots, which, block, share, heading] = process.argv.slice(2);
const documents = books.split(",");
const key = "diagrams";
const seen = new Observations();
// Below this the page holds still to the eye (the browser's own measure calls 0.1 good).
const still = 0.05;

function watchShifts() {
  window.zenipShifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.hadRecentInput) continue;
      window.zenipShifts.push({
        at: Math.round(entry.startTime),
        value: Number(entry.value.toFixed(4)),
        sources: entry.sources.map((source) => ({
          node: source.node?.nodeType === 1 ? `${source.node.tagName}.${source.node.className} ${source.node.firstElementChild?.dataset?.block ?? ""}` : String(source.node?.nodeName),
          from: [source.previousRect.y, source.previousRect.height].map(Math.round),
          to: [source.currentRect.y, source.currentRect.height].map(Math.round),
        })),
      });
    }
  }).observe({ type: "layout-shift", buffered: true });
}


// Where the place stands from the window's top: the point of its block at its share, or the heading's top.
const placeOf = (page) =>
  page.evaluate(
    ({ which, block, share, heading }) => {
      const node = which === "reading" ? document.querySelector(`article.page [data-block="${block}"]`) : document.getElementById(heading);
      if (node === null) return NaN;
      const box = node.getBoundingClientRect();
      return Math.round(box.top + (which === "reading" ? Number(share) * box.height : 0));
    },
    { which, block, share, heading },
  );

// The height of each diagram of the page shown, by its block, and whether Mermaid drew it
// as a sequence.
const rooms = (page) =>
  page.evaluate(() =>
    Object.fromEntries(
      Array.from(document.querySelectorAll("#view article.page [data-block] > .diagram"), (place) => [
        place.parentElement.dataset.block,
        { height: Math.round(place.getBoundingClientRect().height), sequence: place.querySelector('svg[aria-roledescription="sequence"]') !== null },
      ]),
    ),
  );

async function visit(width, height) {
  const book = documents.shift();
  if (which === "reading") {
    await rpcOrThrow(url, "document.reading", { target: book, reading: { page: key, place: { block, share: Number(share) }, scroll: 0, at: new Date().toISOString() } });
  }
  const context = await browser.newContext({ viewport: { width, height } });
  await context.addInitScript(watchShifts);
  const page = await context.newPage();
  try {
    const release = await holdMermaid(page);
    await page.goto(`${url}/d/${book}/p/${key}${which === "heading" ? `#${heading}` : ""}`, { waitUntil: "commit" });
    await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
    await frames(page);
    const before = await placeOf(page);
    const served = await rooms(page);
    await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
    await frames(page);
    release();
    await diagramsDrawnInFaces(page);
    await frames(page);
    await frames(page);
    const after = await placeOf(page);
    const drawnRooms = await rooms(page);
    const shifts = await page.evaluate(() => window.zenipShifts);
    const shift = Number(shifts.reduce((total, entry) => total + entry.value, 0).toFixed(4));
    await page.screenshot({ path: join(shots, `diagrams-in-parts-${which}-${width}x${height}.png`) });
    seen.seen[`measured_${which}_${width}x${height}`] = { shift, before, after, shifts: shifts.slice(0, 12) };
    // Each sequence diagram drawn as tall as the room the server reckoned for it.
    const sequences = Object.entries(drawnRooms).filter(([, drawn]) => drawn.sequence);
    const unlike = sequences.filter(([block, drawn]) => !(Math.abs(drawn.height - (served[block]?.height ?? NaN)) <= 4));
    const roomKept = sequences.length > 0 && unlike.length === 0 ? true : { sequences: sequences.length, unlike: unlike.map(([block, drawn]) => [block, served[block]?.height, drawn.height]) };
    return {
      in_view: before >= 0 && before < height ? true : { before },
      kept: Math.abs(after - before) <= 2 ? true : { before, after },
      still: shift < still ? true : { layout_shift: shift },
      sequence_room: roomKept,
    };
  } finally {
    await context.close();
  }
}

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, which, visit);
