// A person drags pages and folders in the page list, takes a move back, renames a page
// (the agent's write drawing the list again while the title is typed) and its file,
// pins favourites (a folder too) and orders them, in a browser against a running zenip server, and
// prints what each step saw. Each step that changes the book waits until the page has
// drawn the change the server announced after it, so the next one acts on the list as
// it stays. Usage:
//   node page_moves.mjs <web folder> <server url> <book id> <book folder>
import { appendFileSync, existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, drawnAfterChange, eventCursor, launch, pathOf, ready, rpc, traceChannel, until } from "./browser.mjs";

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
const shown = (page, selector) => page.waitForSelector(selector, { state: "attached", timeout: 30000 });
const file = (...parts) => readFileSync(join(bookFolder, ...parts), "utf8");
// A file that may not be there yet reads as empty.
const fileOrEmpty = (...parts) => (existsSync(join(bookFolder, ...parts)) ? file(...parts) : "");
const noticeText = (page) => page.textContent(".step-notice span");
const pagesIn = (page, section) =>
  page.$$eval(`.book-nav details[data-folder="section:${section}"] a.nav-page[data-page]`, (nodes) =>
    nodes.map((node) => node.dataset.page),
  );
// Drops on the upper third of a row (before it) or on its middle (onto it).
const dragOnto = async (page, from, to, upper = false) => {
  await page.locator(from).first().dragTo(page.locator(to).first(), { targetPosition: { x: 12, y: upper ? 1 : 8 } });
};

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await traceChannel(context);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${url}${at("index")}`);
  await ready(page, "index");
  await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

  await seen.step("drag_a_page_into_a_folder", async () => {
    const since = await eventCursor(page);
    await dragOnto(page, navPage("guide/usage"), folder("reference"));
    await shown(page, navPage("reference/usage"));
    await shown(page, ".step-notice .step-undo");
    await drawnAfterChange(page, since);
    return { moved: existsSync(join(bookFolder, "reference", "usage.md")), notice: await noticeText(page) };
  });

  await seen.step("undo_the_move", async () => {
    const since = await eventCursor(page);
    await page.click(".step-notice .step-undo");
    await shown(page, navPage("guide/usage"));
    await drawnAfterChange(page, since);
    return existsSync(join(bookFolder, "guide", "usage.md"));
  });

  await seen.step("drag_a_page_before_a_page", async () => {
    const since = await eventCursor(page);
    await dragOnto(page, navPage("guide/usage"), navPage("guide/setup"), true);
    await page.waitForFunction(
      () => document.querySelector('.book-nav details[data-folder="section:guide"] a.nav-page[data-page]')?.dataset.page === "guide/usage",
    );
    await drawnAfterChange(page, since);
    return pagesIn(page, "guide");
  });

  await seen.step("drag_a_folder_before_a_page", async () => {
    const since = await eventCursor(page);
    await dragOnto(page, folder("reference"), navPage("index"), true);
    await until(() => fileOrEmpty("zenip.toml").includes('id = "reference"\norder = 1'), "the folder's order in the book file");
    await drawnAfterChange(page, since);
    return { book_file: fileOrEmpty("zenip.toml").includes('id = "reference"\norder = 1'), index: file("index.md").includes("order: 2") };
  });

  await seen.step("a_refused_move_shows_the_message", async () => {
    await dragOnto(page, navPage("guide/setup"), navPage("guide/step"));
    await page.waitForFunction(() => document.querySelector(".step-notice span")?.textContent.includes("itself"));
    return noticeText(page);
  });

  await seen.step("rename_in_place", async () => {
    await page.click(navPage("guide/setup"));
    await ready(page, "guide/setup");
    await page.click('.book-nav [data-more="guide/setup"]');
    await page.click('.book-nav [data-rename="guide/setup"]');
    await page.fill(".book-nav .nav-rename", "Getting");
    // The agent writes a page while the human types: the list is drawn again.
    const since = await eventCursor(page);
    appendFileSync(join(bookFolder, "index.md"), "\nAn agent's note.\n");
    await drawnAfterChange(page, since);
    const kept = await page.evaluate(() => {
      const field = document.querySelector(".book-nav .nav-rename");
      return field === null ? null : { value: field.value, focused: document.activeElement === field };
    });
    const halfTypedSaved = !file("guide", "setup.md").includes("# Setup");
    await page.locator(".book-nav .nav-rename").pressSequentially(" started");
    const renamed = await eventCursor(page);
    await page.press(".book-nav .nav-rename", "Enter");
    await page.waitForFunction(() => document.querySelector("#page article h1")?.textContent === "Getting started");
    await drawnAfterChange(page, renamed);
    return { title: file("guide", "setup.md").split("\n").find((line) => line.startsWith("# ")), kept, halfTypedSaved };
  });

  await seen.step("rename_file_shows_what_follows", async () => {
    await page.click('.book-nav [data-more="guide/setup"]');
    await page.click('.book-nav [data-rename-file="guide/setup"]');
    const follows = await page.textContent(".rename-dialog p");
    await page.fill(".rename-dialog .step-name", "start");
    const since = await eventCursor(page);
    await page.click(".rename-dialog .step-confirm");
    await ready(page, "guide/start");
    await drawnAfterChange(page, since);
    return { follows, path: pathOf(page), link: file("index.md").includes("(guide/start.md)") };
  });

  await seen.step("star_and_order_favourites", async () => {
    let since = await eventCursor(page);
    await page.click('.book-nav [data-favorite="guide/start"]');
    await shown(page, '.book-nav [data-favorite-row="guide/start"]');
    await drawnAfterChange(page, since);
    await page.click(navPage("index"));
    await ready(page, "index");
    since = await eventCursor(page);
    await page.click('.book-nav [data-favorite="index"]');
    await shown(page, '.book-nav [data-favorite-row="index"]');
    await drawnAfterChange(page, since);
    since = await eventCursor(page);
    await dragOnto(page, '.book-nav [data-favorite-row="index"]', '.book-nav [data-favorite-row="guide/start"]', true);
    await page.waitForFunction(() => document.querySelector(".book-nav [data-favorite-row]")?.dataset.favoriteRow === "index");
    await drawnAfterChange(page, since);
    return page.$$eval(".book-nav [data-favorite-row]", (nodes) => nodes.map((node) => node.dataset.favoriteRow));
  });

  // A pinned folder stands in the Favorites group after the pages, and leads to its
  // first page.
  await seen.step("a_pinned_folder_in_the_favourites", async () => {
    const since = await eventCursor(page);
    const summary = '.book-nav details[data-folder="section:guide"] > summary';
    await page.hover(summary);
    await page.click(`${summary} [data-folder-favorite="guide"]`);
    await shown(page, '.book-nav [data-favorite-row="guide/"]');
    await drawnAfterChange(page, since);
    const rows = await page.$$eval(".book-nav [data-favorite-row]", (nodes) => nodes.map((node) => node.dataset.favoriteRow));
    const title = await page.textContent('.book-nav [data-favorite-row="guide/"]');
    await page.click('.book-nav [data-favorite-row="guide/"]');
    await ready(page, "guide/usage");
    return { rows, title, path: pathOf(page) };
  });

  await seen.step("the_address_follows_a_move_made_elsewhere", async () => {
    await page.click(navPage("guide/start"));
    await ready(page, "guide/start");
    const before = await page.evaluate(() => performance.getEntriesByType("navigation").length);
    await rpc(page, "page.move", { document: book, page: "guide/start", folder: "reference" });
    await ready(page, "reference/start");
    const after = await page.evaluate(() => performance.getEntriesByType("navigation").length);
    return { path: pathOf(page), reloaded: after !== before };
  });
} finally {
  await browser.close();
}
seen.print();
