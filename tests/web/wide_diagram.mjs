// A diagram wider than the reading column at 1400x900, 1280x720, 1920x1080, 900x900 and
// 390x844, each window a new context: one that fits at a readable size is scaled into
// its frame whole (no part of it is cut at the frame's edge, nothing to pan, its last
// participant and its note are what shows at their middles) with its words still
// readable; one that does not fit at a readable size keeps its readable size and scrolls
// sideways in its frame, pan and zoom as before.
// Usage: node wide_diagram.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt, stepInEachWindow } from "./browser.mjs";
import { drawn } from "./reach.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();

// What the reader sees of one diagram of the page (by its place among them), brought
// into view: whether it shows whole, the words' least height, and whether the last
// participant's box and the note are what shows at their middles.
const look = (page, index) =>
  page.evaluate((index) => {
    const place = document.querySelectorAll("#page .diagram")[index];
    const viewport = place.querySelector(".diagram-viewport");
    const svg = place.querySelector("svg");
    const view = viewport.getBoundingClientRect();
    const box = svg.getBoundingClientRect();
    // The words' size as drawn: each one's font size at the drawing's scale. Mermaid's
    // smallest (14 px) shrunk to three fifths is 8.4 px.
    const scale = box.width / Number(svg.getAttribute("viewBox").trim().split(/[\s,]+/)[2]);
    const sizes = [...svg.querySelectorAll("text")].map((text) => parseFloat(getComputedStyle(text).fontSize) * scale);
    const shows = (part) => {
      if (part === null) return false;
      const at = part.getBoundingClientRect();
      const hit = document.elementFromPoint(at.left + at.width / 2, at.top + at.height / 2);
      return hit !== null && (part.contains(hit) || hit.closest("g") === part.closest("g"));
    };
    const actors = [...svg.querySelectorAll("rect.actor")];
    const last = actors.reduce((right, rect) => (right === null || rect.getBoundingClientRect().right > right.getBoundingClientRect().right ? rect : right), null);
    return {
      whole: box.left >= view.left - 1 && box.right <= view.right + 1 && viewport.scrollWidth <= viewport.clientWidth + 1,
      scrolls: viewport.scrollWidth > viewport.clientWidth + 1,
      readable: sizes.length > 0 && Math.min(...sizes) >= 8.4 - 0.05,
      last_shown: shows(last),
      note_shown: shows(svg.querySelector("rect.note")),
    };
  }, index);

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "wide", async (width, height) => {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/lifecycle`, width, { height });
  try {
    await page.waitForFunction(() => [...document.querySelectorAll("#page .diagram")].every((place) => place.dataset.state === "drawn"), null, {
      timeout: 30000,
    });
    await drawn(page);
    const saw = {};
    for (const [index, name] of [[0, "fits"], [1, "too_wide"]]) {
      await page.$$eval("#page .diagram", (places, index) => places[index].scrollIntoView({ block: "center" }), index);
      await drawn(page);
      saw[name] = await look(page, index);
      await page.screenshot({ path: join(shots, `wide-diagram-${name}-${width}x${height}.png`) });
    }
    return saw;
  } finally {
    await context.close();
  }
});
