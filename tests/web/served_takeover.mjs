// A long page the server drew into the HTML gives way to the pages' own drawing of it,
// at 1400, 900 and 390 px, in a browser against a running zenip server: from the first
// frame that shows the served page whole to the page at rest (the pages' drawing in
// place, the book's order known), the article keeps its text and its height (the parts
// not near the view stay unlaid, in the room they first took), the pager at its foot
// stands from the first frame, and the faces of the text loaded stay those it was shown
// in (no italic face for a page without italics); the pages' drawing shows its code
// coloured from its first frame. Each width reads a document of its own (the same book
// opened in three sessions): the place a width's step leaves is where its document opens
// next, and each step is a reader's first visit.
// Usage: node served_takeover.mjs <web folder> <server url> <book ids, by width, comma-separated>
//          <long page> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, books, key, shots] = process.argv.slice(2);
const widths = [1400, 900, 390];
const bookAt = new Map(widths.map((width, at) => [width, books.split(",")[at]]));
const seen = new Observations();

const watch = () => {
  window.zenipLooks = [];
  // Each frame as it was drawn: read once the frame's rendering is done (a task after
  // its animation frame), which is where the browser lays out the parts of a long page
  // it finds near the view.
  const look = () => {
    const article = document.querySelector("#view article.page");
    // From the first frame that shows the served page whole: the browser may draw a long
    // document before it has read all of it.
    if (document.readyState !== "loading" && article !== null && getComputedStyle(article).visibility !== "hidden") {
      window.zenipLooks.push({
        served: article.hasAttribute("data-served"),
        text: article.textContent,
        height: Math.round(article.getBoundingClientRect().height),
        pager: article.querySelector(":scope > nav.pager")?.textContent ?? null,
        coloured: [...article.querySelectorAll("pre > code")].every((code) => code.dataset.highlighted === "yes"),
        // The faces of the text (the packages' faces for other scripts' characters aside).
        faces: [...document.fonts]
          .filter((face) => face.status === "loaded" && face.family.endsWith(" Latin"))
          .map((face) => `${face.family} ${face.style}`)
          .sort()
          .join(", "),
      });
    }
  };
  const frame = () => {
    setTimeout(look);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

const browser = await launch(webFolder);
try {
  for (const width of widths) {
    const book = bookAt.get(width);
    await seen.step(`as_served_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      await context.addInitScript(watch);
      const page = await context.newPage();
      // The grammar of the page's code comes only once the browser has drawn a frame
      // after asking for it, as on a busy machine.
      await page.route(/\/assets\/python-[^/]*\.js$/, async (route) => {
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done)))).catch(() => undefined);
        await route.continue();
      });
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      // At rest: the pages know the book's order (their own pager drawn or kept, the
      // page list drawn), and two frames more for whatever that moved.
      await page.waitForSelector(".nav-slot a.nav-page", { state: "attached", timeout: 30000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.screenshot({ path: join(shots, `served_takeover_${width}.png`) });
      const looked = await page.evaluate(() => {
        const looks = window.zenipLooks;
        const first = looks[0];
        const last = looks.at(-1);
        const faces = [...new Set(looks.map((look) => look.faces))];
        return {
          served_first: first?.served === true,
          drawn_last: last?.served === false,
          text_kept: looks.every((look) => look.text === first.text) ? true : looks.find((look) => look.text !== first.text).text.slice(first.text.length - 40),
          height_kept: looks.every((look) => look.height === first.height) ? true : [...new Set(looks.map((look) => look.height))],
          pager_from_first_frame: looks.every((look) => look.pager !== null && look.pager === last.pager) ? true : looks.map((look) => look.pager).filter((text, at, all) => all.indexOf(text) === at),
          faces_kept: faces.length === 1 ? true : faces,
          coloured_once_drawn: looks.filter((look) => !look.served).every((look) => look.coloured) ? true : looks.map((look) => `${look.served ? "served" : "drawn"} ${look.coloured}`).filter((text, at, all) => all.indexOf(text) === at),
        };
      });
      // A block of a later part, pointed at: its comment button stands beside it in the
      // margin, to be seen and pressed, the part's edge cutting none of it.
      const block = await page.evaluate(() => {
        const part = document.querySelectorAll("#page .page-content > .served-rest")[1];
        const target = part?.querySelector(":scope > [data-block] > p")?.parentElement;
        if (target === undefined || target === null) return null;
        window.scrollTo(0, target.getBoundingClientRect().top + window.scrollY - 200);
        return target.dataset.block;
      });
      if (block === null) return { ...looked, comment_button: "no later part" };
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const text = await page.evaluate((key) => {
        const box = document.querySelector(`#page [data-block="${CSS.escape(key)}"] > p`).getBoundingClientRect();
        return { x: box.left + 10, y: box.top + 5 };
      }, block);
      await page.mouse.move(text.x, text.y);
      await page.waitForFunction((key) => getComputedStyle(document.querySelector(`#page [data-block="${CSS.escape(key)}"] > .zc-margin`)).opacity === "1", block, { timeout: 30000 });
      const button = await page.evaluate((key) => {
        const button = document.querySelector(`#page [data-block="${CSS.escape(key)}"] > .zc-margin`);
        const box = button.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return hit === button ? true : { hit: hit?.className ?? null, left: Math.round(box.left) };
      }, block);
      await page.screenshot({ path: join(shots, `served_takeover_comment_${width}.png`) });
      return { ...looked, comment_button: button };
    });
  }
} finally {
  await browser.close();
}
seen.print();
