// Reads a book's own HTML, anchors and diagrams at 1400, 900 and 390 px in light and
// dark, as a reader sees them: pictures at the size and place their HTML gives, two
// pictures of a table side by side, no script or handler run; every link to an anchor
// (an <a id>, a <span id>, a heading, an <a name>) lands below the top bar; every
// diagram label reads at 4.5:1 or better on its fill; a wide sequence diagram keeps
// readable words and scrolls, and the zoom buttons cover no part of a drawing.
// Usage: node own_html.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const settled = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function pictures(page) {
  await page.waitForFunction(() => Array.from(document.querySelectorAll("#page img")).every((image) => image.complete));
  return page.evaluate(() => {
    const content = document.querySelector("#page .page-content").getBoundingClientRect();
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    const half = (selector) => Math.abs(box(selector).width / content.width - 0.5) < 0.03;
    const centre = (rect) => rect.left + rect.width / 2;
    const middle = (rect) => Math.abs(centre(rect) - centre(content)) < 3;
    const left = box("#page img[alt='left']");
    const right = box("#page img[alt='right']");
    const table = document.querySelector("#page table");
    return {
      half_by_attribute: half("#half"),
      half_by_style: half("#styled"),
      centred_by_align: middle(box("#centred")) && box("#centred").width === 120,
      centred_by_style: middle(box("#page img[alt='the centred one']")),
      side_by_side: Math.abs(left.top - right.top) < 1 && left.right <= right.left && table.contains(document.querySelector("#page img[alt='right']")),
      ran: window.ranScript === true || window.ranHandler === true,
      after_the_table: document.querySelector("#page .page-content").textContent.includes("After the pictures."),
    };
  });
}

async function anchors(page) {
  const landed = {};
  for (const [name, target] of [["a_id", "#plain-anchor"], ["span_id", "#spot"], ["heading", "#far-heading"], ["a_name", "a[name='old-name']"]]) {
    await page.evaluate(() => window.scrollTo(0, 0));
    const href = target.startsWith("#") ? target : "#old-name";
    await page.click(`#page a[href="${href}"]`);
    await page.waitForFunction((wanted) => window.location.hash === wanted, href);
    await settled(page);
    landed[name] = await page.evaluate((selector) => {
      const bar = document.querySelector(".top-bar").getBoundingClientRect().bottom;
      const top = document.querySelector(`#page ${selector}`).getBoundingClientRect().top;
      return top >= bar && top < bar + 120 && window.scrollY > 0;
    }, target);
  }
  return landed;
}

async function diagrams(page) {
  await page.waitForFunction(() => document.querySelectorAll('#page .diagram[data-state="drawn"] svg').length === 2);
  await settled(page);
  return page.evaluate(() => {
    const rgb = (value) => (value.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
    const luminance = (colour) => {
      const [r, g, b] = colour.map((value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const contrast = (a, b) => {
      const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (light + 0.05) / (dark + 0.05);
    };
    const [flow, sequence] = document.querySelectorAll("#page .diagram");
    const faint = [];
    for (const node of flow.querySelectorAll("g.node")) {
      const shape = node.querySelector("rect, polygon, path");
      const label = node.querySelector("text");
      const ratio = contrast(rgb(getComputedStyle(shape).fill), rgb(getComputedStyle(label).fill));
      if (ratio < 4.5) faint.push(`${label.textContent} ${ratio.toFixed(1)}`);
    }
    const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const covered = [];
    for (const diagram of [flow, sequence]) {
      const drawing = Array.from(diagram.querySelectorAll("svg g.node, svg rect.actor, svg text")).map((part) => part.getBoundingClientRect());
      for (const tool of diagram.querySelectorAll(".diagram-tool")) {
        if (drawing.some((part) => overlaps(part, tool.getBoundingClientRect()))) covered.push(tool.title);
      }
    }
    const viewport = sequence.querySelector(".diagram-viewport");
    const heights = Array.from(sequence.querySelectorAll("svg text")).map((text) => text.getBoundingClientRect().height);
    const page = document.querySelector("#page .page-content").getBoundingClientRect();
    return {
      labels: flow.querySelectorAll("g.node").length,
      faint,
      covered,
      words_readable: Math.min(...heights) >= 11,
      scrolls_if_wider: viewport.scrollWidth > viewport.clientWidth || sequence.querySelector("svg").getBoundingClientRect().width <= page.width,
      within_the_page: viewport.getBoundingClientRect().right <= document.documentElement.clientWidth,
    };
  });
}

const looks = { pictures, anchors, diagrams };
try {
  for (const width of [1400, 900, 390]) {
    for (const scheme of ["light", "dark"]) {
      const context = await browser.newContext({ viewport: { width, height: 844 }, colorScheme: scheme });
      const page = await context.newPage();
      page.setDefaultTimeout(30000);
      for (const [key, look] of [["index", "pictures"], ["anchors", "anchors"], ["diagrams", "diagrams"]]) {
        await seen.step(`${look}_${width}_${scheme}`, async () => {
          await page.goto(`${url}/d/${book}/p/${key}`);
          await ready(page, key);
          await page.waitForFunction((wanted) => document.documentElement.dataset.theme === wanted, scheme);
          const saw = await looks[look](page);
          if (look !== "anchors") await page.evaluate(() => window.scrollTo(0, 0));
          await page.screenshot({ path: join(shots, `own_html_${look}_${width}_${scheme}.png`) });
          return saw;
        });
      }
      if (width === 1400 && scheme === "light") {
        // A block between the tags of the page's HTML is a block still: it takes comments.
        await seen.step("block_inside_the_html_takes_comments", async () => {
          await page.goto(`${url}/d/${book}/p/index`);
          await ready(page, "index");
          const block = page.locator("#page table [data-block]", { has: page.locator("img[alt='right']") });
          await block.hover();
          await block.locator(":scope > .zc-margin").click();
          await page.waitForSelector(".zc-new-thread", { state: "visible" });
          return page.textContent(".zc-new-thread .zc-new-place");
        });
      }
      await context.close();
    }
  }
} finally {
  await browser.close();
}
seen.print();
