// A person drags pages and folders in the page list, takes a move back, renames a page
// and its file, pins favourites and orders them, in a browser against a running zenip
// server, and prints what each step saw. Usage:
//   node page_moves.mjs <web folder> <server url> <book id> <book folder>
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, pathOf, ready } from "./browser.mjs";

const [webFolder, url, book, bookFolder] = process.argv.slice(2);
const seen = new Observations();
if (process.env.ZENIP_DEBUG_STEPS) {
  seen.step = async function (name, body) {
    try {
      this.seen[name] = await body();
    } catch (error) {
      this.seen[name] = { failed: String(error.message).slice(0, 1500) };
    }
  };
}
const browser = await launch(webFolder);
const at = (key) => `/d/${book}/p/${key}`;
const navPage = (key) => `.book-nav a.nav-page[data-page="${key}"]`;
const folder = (id) => `.book-nav .nav-folder[data-section="${id}"]`;
const shown = (page, selector) => page.waitForSelector(selector, { state: "attached", timeout: 10000 });
const file = (...parts) => readFileSync(join(bookFolder, ...parts), "utf8");
// A file that may not be there yet reads as empty.
const fileOrEmpty = (...parts) => (existsSync(join(bookFolder, ...parts)) ? file(...parts) : "");
const noticeText = (page) => page.textContent(".step-notice span");
const pagesIn = (page, section) =>
  page.$$eval(`.book-nav details[data-folder="section:${section}"] a.nav-page[data-page]`, (nodes) =>
    nodes.map((node) => node.dataset.page),
  );
// A step's refresh draws the navigation again; the next drag waits until it is drawn.
const settle = (page) => page.waitForTimeout(700);
// Drops on the upper third of a row (before it) or on its middle (onto it).
const dragOnto = async (page, from, to, upper = false) => {
  await settle(page);
  await page.locator(from).first().dragTo(page.locator(to).first(), { targetPosition: { x: 12, y: upper ? 1 : 8 } });
};

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(`${url}${at("index")}`);
  await ready(page, "index");
  await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

  await seen.step("drag_a_page_into_a_folder", async () => {
    await dragOnto(page, navPage("guide/usage"), folder("reference"));
    await shown(page, navPage("reference/usage"));
    await shown(page, ".step-notice .step-undo");
    return { moved: existsSync(join(bookFolder, "reference", "usage.md")), notice: await noticeText(page) };
  });

  await seen.step("undo_the_move", async () => {
    await page.click(".step-notice .step-undo");
    await shown(page, navPage("guide/usage"));
    return existsSync(join(bookFolder, "guide", "usage.md"));
  });

  await seen.step("drag_a_page_before_a_page", async () => {
    await dragOnto(page, navPage("guide/usage"), navPage("guide/setup"), true);
    await page.waitForFunction(
      () => document.querySelector('.book-nav details[data-folder="section:guide"] a.nav-page[data-page]')?.dataset.page === "guide/usage",
      null,
      { timeout: 10000 },
    );
    return pagesIn(page, "guide");
  });

  await seen.step("drag_a_folder_before_a_page", async () => {
    await dragOnto(page, folder("reference"), navPage("index"), true);
    for (let waited = 0; waited < 10000 && !fileOrEmpty("zenip.toml").includes('id = "reference"\norder = 1'); waited += 100) {
      await page.waitForTimeout(100);
    }
    return { book_file: fileOrEmpty("zenip.toml").includes('id = "reference"\norder = 1'), index: file("index.md").includes("order: 2") };
  });

  await seen.step("a_refused_move_shows_the_message", async () => {
    await dragOnto(page, navPage("guide/setup"), navPage("guide/step"));
    await page.waitForFunction(() => document.querySelector(".step-notice span")?.textContent.includes("itself"), null, {
      timeout: 10000,
    });
    return noticeText(page);
  });

  await seen.step("rename_in_place", async () => {
    await settle(page);
    await page.click(navPage("guide/setup"));
    await ready(page, "guide/setup");
    await page.click('.book-nav [data-rename="guide/setup"]');
    await page.fill(".book-nav .nav-rename", "Getting started");
    await page.press(".book-nav .nav-rename", "Enter");
    await page.waitForFunction(() => document.querySelector("#page article h1")?.textContent === "Getting started", null, {
      timeout: 10000,
    });
    return file("guide", "setup.md").split("\n").find((line) => line.startsWith("# "));
  });

  await seen.step("rename_file_shows_what_follows", async () => {
    await page.click('.book-nav [data-rename-file="guide/setup"]');
    const follows = await page.textContent(".rename-dialog p");
    await page.fill(".rename-dialog .step-name", "start");
    await page.click(".rename-dialog .step-confirm");
    await ready(page, "guide/start");
    return { follows, path: pathOf(page), link: file("index.md").includes("(guide/start.md)") };
  });

  await seen.step("star_and_order_favourites", async () => {
    await page.click('.book-nav [data-favorite="guide/start"]');
    await shown(page, '.book-nav [data-favorite-row="guide/start"]');
    await page.click(navPage("index"));
    await ready(page, "index");
    await page.click('.book-nav [data-favorite="index"]');
    await shown(page, '.book-nav [data-favorite-row="index"]');
    await dragOnto(page, '.book-nav [data-favorite-row="index"]', '.book-nav [data-favorite-row="guide/start"]', true);
    await page.waitForFunction(() => document.querySelector(".book-nav [data-favorite-row]")?.dataset.favoriteRow === "index", null, {
      timeout: 10000,
    });
    return page.$$eval(".book-nav [data-favorite-row]", (nodes) => nodes.map((node) => node.dataset.favoriteRow));
  });

  await seen.step("the_address_follows_a_move_made_elsewhere", async () => {
    await page.click(navPage("guide/start"));
    await ready(page, "guide/start");
    const before = await page.evaluate(() => performance.getEntriesByType("navigation").length);
    await page.evaluate(
      (document) =>
        fetch("/api/rpc", {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({ method: "page.move", params: { document, page: "guide/start", folder: "reference" } }),
        }),
      book,
    );
    await ready(page, "reference/start");
    const after = await page.evaluate(() => performance.getEntriesByType("navigation").length);
    return { path: pathOf(page), reloaded: after !== before };
  });
} finally {
  await browser.close();
}
seen.print();
