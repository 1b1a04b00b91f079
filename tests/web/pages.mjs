// A person makes, archives, deletes and brings back pages of a book in a browser
// against a running zenip server, and prints what each step saw. Usage:
//   node pages.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, pathOf, ready as readyOnly } from "./browser.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
// Waits for the page; a page that never comes says where the browser stands instead.
const ready = async (page, key) => {
  try {
    await readyOnly(page, key);
  } catch {
    const slot = await page.$eval("#page", (node) => `${node.dataset.state} ${node.dataset.page} ${node.textContent.slice(0, 120)}`);
    throw new Error(`no page ${key} at ${pathOf(page)}: ${slot}`);
  }
};
const browser = await launch(webFolder);
const heading = (page) => page.textContent("#page article h1");
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent.trim()));
const at = (key) => `/d/${book}${key === undefined ? "" : `/p/${key}`}`;
const navPage = (key) => `.book-nav a.nav-page[data-page="${key}"]`;
const gone = (page, selector) => page.waitForSelector(selector, { state: "detached", timeout: 30000 });

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(`${url}${at("index")}`);
  await ready(page, "index");
  await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

  await seen.step("plus_on_the_book", async () => {
    await page.click(".book-nav [data-add-book]");
    await ready(page, "untitled");
    await page.waitForSelector(navPage("untitled"), { timeout: 30000 });
    return { path: pathOf(page), heading: await heading(page), file: readFileSync(join(bookFolder, "untitled.md"), "utf8") };
  });

  await seen.step("undo_key_takes_it_back", async () => {
    await page.keyboard.press("Control+z");
    await ready(page, "index");
    await gone(page, navPage("untitled"));
    return {
      path: pathOf(page),
      file: existsSync(join(bookFolder, "untitled.md")),
      notice: await page.textContent(".step-notice span"),
      undo: await page.isVisible(".step-notice .step-undo"),
    };
  });

  await seen.step("plus_on_a_folder", async () => {
    // A row's steps show under the pointer.
    await page.hover('.book-nav details[data-folder="section:guide"] > summary');
    await page.click('.book-nav [data-add-folder="guide"]');
    await ready(page, "guide/untitled");
    await page.waitForSelector(navPage("guide/untitled"), { timeout: 30000 });
    return pathOf(page);
  });

  await seen.step("plus_on_the_open_page", async () => {
    await page.click(navPage("guide/setup"));
    await ready(page, "guide/setup");
    await page.click('.book-nav [data-add-parent="guide/setup"]');
    await ready(page, "guide/untitled-2");
    // The list takes the new page's row under its parent's as the server tells of the
    // file, after the page shows: the rows below move down a row, and a press aimed
    // before lands on the row that came in.
    await page.waitForSelector(navPage("guide/untitled-2"), { state: "attached", timeout: 30000 });
    return { path: pathOf(page), file: readFileSync(join(bookFolder, "guide", "untitled-2.md"), "utf8") };
  });

  // Words the reader selected stay selected, with their steps offered, while another page
  // of the book changes and the shown page is fetched again unchanged, at every width.
  await seen.step("selection_stays_when_another_page_changes", async () => {
    await page.click(navPage("guide/usage"));
    await ready(page, "guide/usage");
    const marks = () => page.evaluate(() => performance.getEntriesByName("zenip-page-shown").length);
    // The shown page was fetched again, and drawn anew or kept as it stood.
    const heard = (before) =>
      page.waitForFunction((was) => performance.getEntriesByName("zenip-page-shown").length > was, before, { timeout: 30000 });
    const kept = [];
    for (const width of [1400, 900, 390]) {
      await page.setViewportSize({ width, height: 800 });
      await page.locator('.page-content p:has-text("Reading pages")').first().click({ clickCount: 3 });
      await page.locator(".subpage-step").waitFor({ state: "visible", timeout: 30000 });
      const name = `guide/beside-${width}`;
      let before = await marks();
      writeFileSync(join(bookFolder, `${name}.md`), `# Beside at ${width}\n`);
      await page.waitForSelector(navPage(name), { state: "attached", timeout: 30000 });
      await heard(before);
      await page.screenshot({ path: join(shots, `pages-selection-${width}.png`) });
      kept.push({
        selected: await page.evaluate(() => window.getSelection()?.toString().trim()),
        step: await page.isVisible(".subpage-step"),
      });
      // The reader clicks elsewhere: the words and their steps are put away.
      await page.click("#page article h1");
      await page.locator(".subpage-step").waitFor({ state: "detached", timeout: 30000 });
      before = await marks();
      rmSync(join(bookFolder, `${name}.md`));
      await gone(page, navPage(name));
      await heard(before);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    return kept;
  });

  await seen.step("sub_page_of_selected_words", async () => {
    await page.click(navPage("guide/usage"));
    await ready(page, "guide/usage");
    const words = page.locator('.page-content p:has-text("Reading pages")').first();
    await words.click({ clickCount: 3 });
    await page.click(".subpage-step");
    await ready(page, "guide/reading-pages-one-after-the-other");
    const parent = readFileSync(join(bookFolder, "guide", "usage.md"), "utf8");
    return {
      heading: await heading(page),
      quote: await page.textContent(".page-content blockquote"),
      linked: parent.includes("[Reading pages one after the other.](reading-pages-one-after-the-other.md)"),
    };
  });

  await seen.step("apply_template", async () => {
    await page.click(navPage("guide/usage"));
    await ready(page, "guide/usage");
    await page.click('.page-menu [data-step="Apply template…"]');
    await page.click('.template-dialog [data-template="meeting"]');
    await page.waitForSelector('.page-content p:has-text("Agenda for Usage")', { timeout: 30000 });
    return texts(page, ".page-content h2");
  });

  await seen.step("archive", async () => {
    await page.click('.page-menu [data-step="Archive"]');
    await gone(page, navPage("guide/usage"));
    await page.click('.book-nav summary:has-text("Archive")');
    return texts(page, ".nav-archived a.nav-page");
  });

  // At each width, with the nav in view (behind the "Pages" drawer where the window is
  // narrow): `prepare` sets the nav up, a page is added beside and taken away again, so the
  // nav is drawn anew twice, then `look` says what stayed. Screenshots as `shot`-WIDTH.
  const whileDrawnAgain = async (shot, prepare, look) => {
    const kept = [];
    for (const width of [1400, 900, 390]) {
      await page.setViewportSize({ width, height: 800 });
      const drawer = page.locator(".nav-button");
      const drawerShown = async () => (await drawer.isVisible()) && (await drawer.getAttribute("aria-expanded")) === "true";
      if ((await drawer.isVisible()) && !(await drawerShown())) await drawer.click();
      await prepare();
      const name = `${shot}-${width}`;
      writeFileSync(join(bookFolder, `${name}.md`), `# Drawn again at ${width}\n`);
      await page.waitForSelector(navPage(name), { state: "attached", timeout: 30000 });
      rmSync(join(bookFolder, `${name}.md`));
      await gone(page, navPage(name));
      kept.push(await look(join(shots, `${name}.png`)));
      if (await drawerShown()) await page.click(".nav-close");
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    return kept;
  };

  // The Archive the reader opened stays open while the book changes beside it.
  await seen.step("archive_stays_open_when_drawn_again", async () => {
    const archive = page.locator('.book-nav details[data-folder="archive"]');
    return whileDrawnAgain(
      "pages-archive",
      async () => {
        if (!(await archive.evaluate((node) => node.open))) await page.click('.book-nav summary:has-text("Archive")');
      },
      async (shot) => {
        await page.locator(".book-nav .nav-archived [data-delete]").first().waitFor({ state: "visible", timeout: 30000 });
        await page.screenshot({ path: shot });
        return archive.evaluate((node) => node.open);
      },
    );
  });

  // A row's "⋯" menu the reader opened stays open, its first step focused, while the book
  // changes beside it.
  await seen.step("menu_stays_open_when_drawn_again", async () => {
    let rename;
    return whileDrawnAgain(
      "pages-menu",
      async () => {
        const row = await page.getAttribute(".book-nav .nav-more[data-more]", "data-more");
        await page.hover(navPage(row));
        await page.click(`.book-nav [data-more="${row}"]`);
        rename = page.locator(`.book-nav [data-rename="${row}"]`);
        await rename.waitFor({ state: "visible", timeout: 30000 });
      },
      async (shot) => {
        await page.screenshot({ path: shot });
        const kept = { open: await rename.isVisible(), focused: await rename.evaluate((node) => node === document.activeElement) };
        await page.keyboard.press("Escape");
        await rename.waitFor({ state: "hidden", timeout: 30000 });
        return kept;
      },
    );
  });

  await seen.step("delete_shows_the_facts_then_undo", async () => {
    const archived = await page.getAttribute(".nav-archived a.nav-page", "data-page");
    await page.click(`.book-nav [data-delete="${archived}"]`);
    const facts = await page.textContent(".step-dialog p");
    await page.click(".step-dialog .step-confirm");
    await gone(page, `.book-nav [data-delete="${archived}"]`);
    // The list drops the page as soon as the server announces it, and the delete's own
    // notice comes with its answer: until then the notice shown is the archive's.
    await page.waitForFunction(() => document.querySelector(".step-notice span")?.textContent.startsWith("Deleted"), undefined, {
      timeout: 30000,
    });
    const notice = await page.textContent(".step-notice span");
    await page.click(".step-notice .step-undo");
    await page.waitForSelector(`.book-nav [data-delete="${archived}"]`, { state: "attached", timeout: 30000 });
    return { facts, notice, back: true };
  });

  await seen.step("restore", async () => {
    const archived = await page.getAttribute(".nav-archived a.nav-page", "data-page");
    await page.click(`.book-nav [data-restore="${archived}"]`);
    await ready(page, "guide/usage");
    return pathOf(page);
  });

  await seen.step("link_a_file_walks_folders", async () => {
    await page.click(".book-nav [data-link-file]");
    await page.waitForSelector(".browse-dialog .browse-dir");
    const top = await page.textContent(".browse-dialog .browse-dir");
    const folders = await texts(page, ".browse-dialog .browse-folder");
    await page.click('.browse-dialog .browse-folder:has-text("guide/")');
    await page.waitForFunction((previous) => document.querySelector(".browse-dialog .browse-dir").textContent !== previous, top);
    return {
      top: top === bookFolder,
      folders,
      inside: (await texts(page, ".browse-dialog .browse-file")).slice(0, 2),
      in_book: await page.getAttribute(".browse-dialog .browse-file", "data-in-book"),
    };
  });
} finally {
  await browser.close();
}
seen.print();
