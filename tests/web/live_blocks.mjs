// A person reads a page with an embed and a board view, links a markdown file from
// outside the book, reveals it and unlinks it again, reads an embed headed by its own
// title at 1400, 900 and 390 px, and an embed whose block is gone, in a browser against a running
// zenip server, and prints what each step saw. Usage:
//   node live_blocks.mjs <web folder> <server url> <book id> <book folder> <home folder>
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, drawnAfterChange, eventCursor, launch, pathOf, ready, traceChannel, until } from "./browser.mjs";

const [webFolder, url, book, bookFolder, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const at = (key) => `/d/${book}/p/${key}`;

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await traceChannel(context);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${url}${at("index")}`);
  await ready(page, "index");

  await seen.step("an_embed_shows_its_section_with_a_link", async () => {
    await page.waitForSelector(".embed-block .embed-part");
    return {
      text: (await page.textContent(".embed-block .embed-part")).trim(),
      link: await page.getAttribute(".embed-block a.embed-source", "href"),
      title: await page.textContent(".embed-block a.embed-source"),
    };
  });

  await seen.step("a_view_shows_a_board", async () =>
    page.$$eval(".view-block[data-layout=board] .view-column", (columns) =>
      columns.map((column) => ({
        value: column.dataset.value,
        cards: Array.from(column.querySelectorAll(".view-card")).map((card) => card.textContent),
      })),
    ),
  );

  // The book changes on disk while the human writes in an embed's window: the page is
  // drawn again and the window stays, with what was written and the cursor in it.
  await seen.step("an_embed_edit_outlives_a_redraw", async () => {
    await page.click('.embed-block [data-embedded-block] .embed-edit');
    await page.fill(".embed-block .embed-edit-text", "Half written");
    const since = await eventCursor(page);
    writeFileSync(join(bookFolder, "tasks", "c.md"), "---\nstatus: open\n---\n# Task C\n");
    await drawnAfterChange(page, since);
    const kept = {
      redrawn: await page.$$eval(".view-block .view-card", (cards) => cards.some((card) => card.textContent === "Task C")),
      text: await page.inputValue(".embed-block .embed-edit-text"),
      focused: await page.evaluate(() => document.activeElement?.classList.contains("embed-edit-text") ?? false),
    };
    await page.click(".embed-block .embed-edit-cancel");
    await page.waitForSelector(".embed-block .embed-edit-form", { state: "detached" });
    return kept;
  });

  await seen.step("an_embed_is_edited_in_its_window", async () => {
    await page.click('.embed-block [data-embedded-block] .embed-edit');
    await page.fill(".embed-block .embed-edit-text", "Install it twice.");
    await page.click(".embed-block .embed-edit-save");
    // Saved: the window closes once the embed is filled again (the page may be drawn
    // again by the write before that, with the window still open on it).
    await page.waitForSelector(".embed-block .embed-edit-form", { state: "detached" });
    await page.waitForFunction(() => document.querySelector(".embed-block .embed-part")?.textContent?.includes("twice"));
    return {
      text: (await page.textContent(".embed-block .embed-part")).trim(),
      file: readFileSync(join(bookFolder, "guide.md"), "utf8"),
    };
  });

  await seen.step("insert_embed_picks_a_block", async () => {
    await page.click(".page-edit");
    await page.waitForSelector(".page-editor-text");
    await page.press(".page-editor-text", "Control+End");
    await page.click(".page-editor-embed");
    await page.selectOption(".embed-picker-page", "guide");
    await page.click('.embed-picker-block:has-text("Install it twice.")');
    await page.waitForSelector(".embed-picker", { state: "detached" });
    const text = await page.inputValue(".page-editor-text");
    const src = /```embed\nsrc: (guide\.md#[^\n]+)\n```\n$/.exec(text)?.[1];
    const marker = /<!-- zenip: id ([^ ]+) -->\nInstall it twice\./.exec(readFileSync(join(bookFolder, "guide.md"), "utf8"))?.[1];
    await page.click(".page-editor-close");
    await page.waitForSelector(".page-editor", { state: "detached" });
    return { src_at_the_end: src !== undefined, marker_names_it: src === `guide.md#${marker}` };
  });

  await seen.step("link_a_file_from_outside", async () => {
    await page.click(".book-nav [data-link-file]");
    await page.waitForSelector(".browse-dialog .browse-dir");
    const top = await page.textContent(".browse-dialog .browse-dir");
    await page.click(".browse-dialog .browse-up");
    await page.waitForFunction((previous) => document.querySelector(".browse-dialog .browse-dir").textContent !== previous, top);
    await page.click('.browse-dialog .browse-folder:has-text("elsewhere/")');
    await page.waitForSelector('.browse-dialog .browse-file:has-text("notes.md")');
    await page.click('.browse-dialog .browse-file:has-text("notes.md")');
    await page.waitForSelector(".browse-dialog", { state: "detached" });
    await page.goto(`${url}${at("notes")}`);
    await ready(page, "notes");
    return {
      page: readFileSync(join(bookFolder, "notes.md"), "utf8"),
      label: (await page.textContent(".page-menu .linked-file")).endsWith("elsewhere/notes.md"),
      text: (await page.textContent(".page-content")).includes("Written elsewhere."),
    };
  });

  await seen.step("reveal_logs_while_the_desktop_is_off", async () => {
    await page.click('.page-menu [data-step="Reveal"]');
    // The log is made before its line is written: wait for the line itself.
    const log = join(home, "desktop.log");
    await until(() => existsSync(log) && readFileSync(log, "utf8").trim() !== "", "the desktop's log line");
    return readFileSync(join(home, "desktop.log"), "utf8").trim().replace(/ .*\//, " …/");
  });

  await seen.step("unlink_archives_the_page", async () => {
    await page.click('.page-menu [data-step="Unlink"]');
    await page.waitForSelector(".step-notice");
    return {
      page_left: !existsSync(join(bookFolder, "notes.md")),
      archived: readdirSync(join(bookFolder, "archive")).length,
      notice: (await page.textContent(".step-notice span")).replace(/ .*\//, " …/"),
      path: pathOf(page) !== at("notes"),
    };
  });

  // An embed's own `title:` heads its window instead of the heading it shows.
  for (const width of [1400, 900, 390]) {
    await seen.step(`an_embed_is_headed_by_its_title_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await page.goto(`${url}${at("titled")}`);
      await ready(page, "titled");
      await page.waitForSelector(".embed-block .embed-part");
      const head = await page.$eval(".embed-block a.embed-source", (node) => ({
        title: node.textContent,
        fits: node.getBoundingClientRect().right <= (node.closest(".embed-block")?.getBoundingClientRect().right ?? 0) + 0.5,
      }));
      return { ...head, text: (await page.textContent(".embed-block .embed-part")).trim() };
    });
  }
  // An embed whose block is gone says so under the page it looked in, by that page's
  // own title, not by the title the embed gave the part.
  for (const width of [1400, 900, 390]) {
    await seen.step(`a_gone_block_names_its_page_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await page.goto(`${url}${at("gone")}`);
      await ready(page, "gone");
      await page.waitForSelector(".embed-block .embed-problem");
      await page.locator(".embed-block").scrollIntoViewIfNeeded();
      return page.$eval(".embed-block", (node) => {
        const link = node.querySelector("a.embed-source");
        const box = link?.getBoundingClientRect();
        const hit = box ? document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) : null;
        return {
          title: link?.textContent ?? null,
          link: link?.getAttribute("href") ?? null,
          problem: node.querySelector(".embed-problem")?.textContent ?? null,
          error: node.dataset.error ?? null,
          reachable: hit !== null && (hit === link || link.contains(hit)),
        };
      });
    });
  }
} finally {
  await browser.close();
}
seen.print();
