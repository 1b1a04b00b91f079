// The room a long page the server drew in parts keeps for what is not drawn yet, in a new
// browser context that kept nothing, at 1400x900, 1280x720, 1920x1080, 900x900 and
// 390x844, Mermaid's script held back until the pages have taken the page over (as a
// slow answer brings it): each diagram, drawn, stands as tall as the room the served
// page gave it; each later part, laid out, about as tall as its room where the column is
// at its widest (its reckoning's width: elsewhere its text's lines are more).
// Usage: node served_rooms.mjs <web folder> <server url> <book ids, comma-separated> <screenshots>
import { join } from "node:path";
import { Observations, diagramsDrawnInFaces, frames, holdMermaid, launch, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, books, shots] = process.argv.slice(2);
const documents = books.split(",");
const key = "rooms";
const seen = new Observations();
// A diagram's room within a few pixels; a part's within a tenth of its height.
const diagramSlack = 4;
const partSlack = 0.1;


// The height of each diagram of the page shown, by its block.
const diagramHeights = (page, scope) =>
  page.evaluate(
    (scope) =>
      Object.fromEntries(
        Array.from(document.querySelectorAll(`${scope} article.page [data-block] > .diagram`), (place) => [
          place.parentElement.dataset.block,
          Math.round(place.getBoundingClientRect().height),
        ]),
      ),
    scope,
  );

async function visit(width, height) {
  const book = documents.shift();
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  try {
    const release = await holdMermaid(page);
    await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "commit" });
    await page.waitForFunction(() => performance.getEntriesByName("zenip-served-shown").length > 0, null, { timeout: 30000 });
    // The rooms as served: each later part's, by its first block, and each diagram's.
    const rooms = await page.evaluate(() =>
      Array.from(document.querySelectorAll("#view article.page .page-content > .served-rest"), (part) => ({
        first: part.querySelector("[data-block]")?.dataset.block,
        room: parseFloat(part.style.containIntrinsicSize.replace(/^auto\s+/, "")),
      })),
    );
    const served = await diagramHeights(page, "#view");
    await page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });
    await frames(page);
    release();
    await diagramsDrawnInFaces(page);
    await frames(page);
    const drawn = await diagramHeights(page, "");
    const unlike = Object.entries(drawn).filter(([block, tall]) => !(Math.abs(tall - (served[block] ?? NaN)) <= diagramSlack));
    // Each part laid out as it stands, diagrams drawn: its height beside its room.
    const laidOut = await page.evaluate(() => {
      const parts = Array.from(document.querySelectorAll("#page .page-content > .served-rest"));
      for (const part of parts) part.style.contentVisibility = "visible";
      return {
        column: Math.round(document.querySelector("#page .page-content")?.getBoundingClientRect().width ?? 0),
        heights: Object.fromEntries(parts.map((part) => [part.querySelector("[data-block]")?.dataset.block, Math.round(part.getBoundingClientRect().height)])),
      };
    });
    await page.screenshot({ path: join(shots, `served-rooms-${width}x${height}.png`) });
    const widest = laidOut.column >= 780;
    const offParts = rooms.filter(({ first, room }) => !(Math.abs(room - laidOut.heights[first]) <= partSlack * laidOut.heights[first]));
    seen.seen[`measured_${width}x${height}`] = {
      column: laidOut.column,
      parts: rooms.map(({ first, room }) => [first, room, laidOut.heights[first]]),
      diagrams: Object.entries(drawn).map(([block, tall]) => [block, served[block], tall]),
    };
    return {
      parts: rooms.length >= 3 ? true : { parts: rooms.length },
      diagrams: Object.keys(drawn).length > 0 && unlike.length === 0 ? true : { unlike: unlike.map(([block, tall]) => [block, served[block], tall]) },
      part_rooms: !widest || offParts.length === 0 ? true : { off: offParts.map(({ first, room }) => [first, room, laidOut.heights[first]]) },
    };
  } finally {
    await context.close();
  }
}

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "rooms", visit);
