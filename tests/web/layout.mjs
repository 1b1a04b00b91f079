// Reads the layout fixture book at three window widths and a narrow drawer, comments on
// the parts of sequence, class and state diagrams, and writes screenshots of the page
// and of the open conversation panel. Prints what each step saw. Usage:
//   node layout.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshot folder>
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, pathOf, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();

function cli(...args) {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return JSON.parse(result.stdout);
}

// Every picture of the page has loaded with a size, and no part of the page reaches
// past the window's right edge; wide tables and code scroll inside their own box.
async function fits(page) {
  await page.waitForFunction(() => [...document.querySelectorAll("article.page img")].every((image) => image.complete), null, {
    timeout: 30000,
  });
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const pictures = [...document.querySelectorAll("article.page img")];
    const sticking = [...document.querySelectorAll("body *")].filter((node) => {
      const box = node.getBoundingClientRect();
      if (box.width === 0 || box.right <= width + 1) return false;
      // Inside a box that scrolls sideways, a node may reach past it.
      for (let up = node.parentElement; up !== null; up = up.parentElement) {
        const overflow = getComputedStyle(up).overflowX;
        if ((overflow === "auto" || overflow === "scroll" || overflow === "hidden") && up.getBoundingClientRect().right <= width + 1) return false;
      }
      return getComputedStyle(node).visibility !== "hidden";
    });
    const wide = pictures.find((image) => image.alt === "A wide screenshot");
    const table = document.querySelector("article.page table");
    const code = document.querySelector("article.page pre.code-block");
    return {
      pictures: pictures.length,
      all_loaded: pictures.every((image) => image.naturalWidth > 0),
      page_scrolls_sideways: document.documentElement.scrollWidth > width,
      sticking_out: sticking.slice(0, 3).map((node) => `${node.tagName.toLowerCase()}.${node.className}`),
      wide_picture_fits: wide !== undefined && wide.naturalWidth === 3000 && wide.getBoundingClientRect().width <= width,
      wide_picture_in_proportion:
        wide !== undefined && Math.abs((wide.width / wide.height) / (wide.naturalWidth / wide.naturalHeight) - 1) < 0.05,
      table_scrolls_itself: table !== null && table.scrollWidth >= table.clientWidth && table.getBoundingClientRect().right <= width + 1,
      code_scrolls_itself: code !== null && code.scrollWidth > code.clientWidth,
    };
  });
}

// Waits until the browser has drawn two frames since: a resize or a change of theme or
// drawer is on screen.
const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function shoot(page, name) {
  const themes = {};
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.waitForFunction((wanted) => document.documentElement.dataset.theme === wanted, scheme);
    await drawn(page);
    await page.screenshot({ path: join(shots, `${name}-${scheme}.png`) });
    themes[scheme] = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  }
  await page.emulateMedia({ colorScheme: "light" });
  return themes.light !== themes.dark;
}

const browser = await launch(webFolder);
try {
  mkdirSync(shots, { recursive: true });
  const { page } = await openAt(browser, `${url}/d/${book}/p/guide/pictures`, 1400, { height: 900, colorScheme: "light" });

  for (const width of [1400, 900, 390]) {
    await seen.step(`fits_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await drawn(page);
      return fits(page);
    });
  }

  await seen.step("raw_html_pictures", () =>
    page.$$eval("article.page img", (images) =>
      images.filter((image) => image.alt !== "A wide screenshot").map((image) => new URL(image.currentSrc || image.src).pathname.replace(/\/d\d+\//, "/<id>/")),
    ),
  );

  await seen.step("code_options", () =>
    page.$eval("article.page pre.code-block code", (code) => ({
      class: code.className.split(" ").find((name) => name.startsWith("language-")),
      coloured: code.querySelector(".hljs-keyword") !== null,
    })),
  );

  await seen.step("drawer_600", async () => {
    await page.setViewportSize({ width: 600, height: 800 });
    await drawn(page);
    const shown = () => page.$eval(".nav-slot", (nav) => getComputedStyle(nav).visibility === "visible");
    const headingOnFirstScreen = await page.$eval("article.page h1", (h1) => h1.getBoundingClientRect().bottom <= window.innerHeight);
    const contentsFolded = await page.$eval(".toc-slot", (toc) => getComputedStyle(toc).display === "none");
    const before = await shown();
    await page.click(".nav-button");
    const byButton = await shown();
    // Escape closes the drawer wherever the focus is.
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press("Escape");
    await drawn(page);
    const afterEscape = await shown();
    await page.keyboard.press("g");
    const byKey = await shown();
    const focused = await page.evaluate(() => document.activeElement?.textContent);
    await page.click('.nav-slot a.nav-page[data-page="diagrams"]');
    await ready(page, "diagrams");
    await drawn(page);
    const afterChoice = await shown();
    return {
      heading_on_first_screen: headingOnFirstScreen,
      contents_folded: contentsFolded,
      closed_at_first: !before,
      opened_by_button: byButton,
      closed_by_escape: !afterEscape,
      opened_by_g: byKey,
      focused,
      closed_by_choice: !afterChoice,
      path: pathOf(page).replace(/^\/d\/[^/]+/, ""),
    };
  });

  await seen.step("screenshots_reading", async () => {
    await page.goto(`${url}/d/${book}/p/guide/pictures`);
    await ready(page, "guide/pictures");
    await page.setViewportSize({ width: 1400, height: 900 });
    const wide = await shoot(page, "reading-1400");
    await page.setViewportSize({ width: 600, height: 900 });
    const narrow = await shoot(page, "reading-600");
    return wide && narrow;
  });

  const newField = ".zc-new-thread textarea";
  const comment = async (selector, text) => {
    const part = await page.waitForSelector(selector, { state: "attached", timeout: 30000 });
    await part.focus();
    await page.keyboard.press("Enter");
    await page.fill(newField, text);
    await page.click('button:text("Start the conversation")');
    await page.waitForSelector(`${selector}.zc-marked`, { state: "attached", timeout: 30000 });
  };

  await seen.step("diagram_parts", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.goto(`${url}/d/${book}/p/diagrams`);
    await ready(page, "diagrams");
    await page.waitForFunction(() => document.querySelectorAll('.diagram[data-state="drawn"] svg').length === 3, null, {
      timeout: 30000,
    });
    await page.waitForSelector('g.message .zc-choosable', { state: "attached", timeout: 30000 });
    await comment('g.message [aria-label="Comment on the arrow Client to Server"]', "Which request?");
    await comment('g.node[aria-label="Comment on node Book"]', "Is a book more than pages?");
    await comment('g.node[aria-label="Comment on node Review"]', "Who reviews?");
    await comment('g.transition path[aria-label="Comment on the arrow Draft to Review"]', "Submitted by whom?");
    await page.screenshot({ path: join(shots, "diagrams-1400-light.png"), fullPage: true });
    const listed = cli("comment", "list", "--document", book);
    const anchorOf = (body) => listed.find((entry) => entry.body === body)?.refs?.[0]?.anchor;
    // Each badge's drawn size, with its diagram's drawn and own width: a badge too small
    // says which drawing shrank it. Every event about the threads draws the badges anew,
    // and such events still arrive after the marks are up; so the badges are found and
    // measured in one go inside the page (a $$eval finds them and measures them in two
    // turns, between which a redraw leaves it measuring detached ones), once each stands
    // in a drawn diagram.
    const badges = await page
      .waitForFunction(
        () => {
          const nodes = [...document.querySelectorAll(".zc-node-number")];
          if (nodes.length === 0 || nodes.some((node) => node.closest('.diagram[data-state="drawn"] svg') === null)) return false;
          return nodes.map((node) => {
            const box = node.getBoundingClientRect();
            const svg = node.closest("svg");
            return {
              size: Math.min(box.width, box.height),
              drawn: svg.getBoundingClientRect().width,
              own: svg.viewBox.baseVal?.width,
            };
          });
        },
        null,
        { timeout: 30000 },
      )
      .then((answer) => answer.jsonValue());
    const small = badges.filter((badge) => !(badge.size >= 16));
    return {
      message: anchorOf("Which request?"),
      class: anchorOf("Is a book more than pages?"),
      state: anchorOf("Who reviews?"),
      transition: anchorOf("Submitted by whom?"),
      marks: badges.length,
      marks_at_least_16px: small.length === 0 || small,
    };
  });

  await seen.step("panel_1400", async () => {
    await page.goto(`${url}/d/${book}/p/guide/pictures`);
    await ready(page, "guide/pictures");
    await page.click('.zc-margin[aria-label^="Comment on this"] >> nth=1');
    await page.waitForSelector(".zc-panel:not([hidden])");
    await page.waitForSelector(newField);
    return page.evaluate(() => {
      const live = document.getElementById("connection").getBoundingClientRect();
      const atLive = document.elementFromPoint(live.left + live.width / 2, live.top + live.height / 2);
      const send = document.querySelector(".zc-panel .zc-send");
      return {
        text_column: Math.round(document.querySelector("article.page .page-content").getBoundingClientRect().width) >= 600,
        live_visible: atLive?.id === "connection",
        styled_buttons: getComputedStyle(send).borderRadius !== "0px" && getComputedStyle(send).backgroundColor !== "rgb(239, 239, 239)",
        page_scrolls_sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
      };
    });
  });

  await seen.step("screenshots_panel", async () => {
    const wide = await shoot(page, "panel-1400");
    await page.setViewportSize({ width: 600, height: 900 });
    const narrow = await shoot(page, "panel-600");
    return wide && narrow;
  });
} finally {
  await browser.close();
}
seen.print();
