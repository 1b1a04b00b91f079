// A person makes, renames, moves, drags, archives, restores and deletes folders from the
// page list, takes steps back with "Undo", and sees a refusal's message, in a browser
// against a running zenip server; prints what each step saw. Each change waits until
// the page has drawn what the server announced after it, so the next step acts on the
// list as it stays. Usage:
//   node folders.mjs <web folder> <server url> <book id> <book folder>
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, drawnAfterChange, eventCursor, launch, ready, traceChannel } from "./browser.mjs";

const [webFolder, url, book, bookFolder] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const folder = (id) => `.book-nav .nav-folder[data-section="${id}"]`;
const summaryOf = (id) => `.book-nav details[data-folder="section:${id}"] > summary`;
const shown = (page, selector) => page.waitForSelector(selector, { state: "attached", timeout: 30000 });
const gone = (page, selector) => page.waitForSelector(selector, { state: "detached", timeout: 30000 });
const exists = (...parts) => existsSync(join(bookFolder, ...parts));
const bookFile = () => (exists("zenip.toml") ? readFileSync(join(bookFolder, "zenip.toml"), "utf8") : "");
const noticeText = (page) => page.textContent(".step-notice span");
// A folder's step: its row under the pointer first, then its "⋯" menu, as a person
// reaches it.
const folderStep = async (page, id, step) => {
  await page.hover(summaryOf(id));
  await page.click(`${summaryOf(id)} [data-folder-more="${id}"]`);
  await page.click(`${summaryOf(id)} [${step}="${id}"]`);
};
const answerDialog = async (page, text, action = ".step-confirm") => {
  await shown(page, ".folder-dialog .step-name");
  const asked = await page.textContent(".folder-dialog p");
  await page.fill(".folder-dialog .step-name", text);
  await page.click(`.folder-dialog ${action}`);
  return asked;
};
const waitNotice = (page, part) =>
  page.waitForFunction((part) => document.querySelector(".step-notice span")?.textContent.includes(part), part, { timeout: 30000 });
// Runs a change and waits until the page has drawn what the server announced after it.
const changing = async (page, change) => {
  const since = await eventCursor(page);
  const result = await change();
  await drawnAfterChange(page, since);
  return result;
};

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await traceChannel(context);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

  await seen.step("new_folder_asks_a_title", async () => {
    await page.click(".book-nav [data-new-folder]");
    await changing(page, async () => {
      await answerDialog(page, "Getting started");
      await shown(page, folder("getting-started"));
    });
    await shown(page, ".step-notice .step-undo");
    return { gitkeep: exists("getting-started", ".gitkeep"), notice: await noticeText(page) };
  });

  await seen.step("undo_takes_it_back", async () => {
    await changing(page, async () => {
      await page.click(".step-notice .step-undo");
      await gone(page, folder("getting-started"));
    });
    return exists("getting-started");
  });

  await seen.step("rename_in_place", async () => {
    await folderStep(page, "reference", "data-folder-rename");
    await page.fill(".book-nav .nav-rename", "Manual");
    await changing(page, async () => {
      await page.press(".book-nav .nav-rename", "Enter");
      await page.waitForFunction(() => document.querySelector('.book-nav .nav-folder[data-section="reference"]')?.textContent === "Manual");
    });
    return bookFile().includes('id = "reference"\ntitle = "Manual"');
  });

  await seen.step("move_to_shows_the_facts_first", async () => {
    await folderStep(page, "reference", "data-folder-move");
    const asked = await changing(page, async () => {
      const text = await answerDialog(page, "guide");
      await shown(page, folder("guide/reference"));
      return text;
    });
    return { asked, moved: exists("guide", "reference", "diagrams.md") };
  });

  await seen.step("undo_the_move", async () => {
    // The list shows the move as soon as the server announces it, and the move's own
    // notice when its answer arrives: until then the rename's "Undo" is the one shown.
    await waitNotice(page, "Moved Manual to guide.");
    await changing(page, async () => {
      await page.click(".step-notice .step-undo");
      await shown(page, folder("reference"));
    });
    return exists("reference", "diagrams.md");
  });

  await seen.step("drag_a_folder_into_a_folder", async () => {
    await changing(page, async () => {
      await page.locator(folder("reference")).dragTo(page.locator(folder("guide")), { targetPosition: { x: 12, y: 8 } });
      await shown(page, folder("guide/reference"));
    });
    await changing(page, async () => {
      await page.click(".step-notice .step-undo");
      await shown(page, folder("reference"));
    });
    return exists("reference", "diagrams.md");
  });

  await seen.step("a_refusal_shows_the_message", async () => {
    await folderStep(page, "guide", "data-folder-delete");
    await waitNotice(page, "archive it instead");
    return noticeText(page);
  });

  await seen.step("archive_and_restore", async () => {
    await changing(page, async () => {
      await folderStep(page, "reference", "data-folder-archive");
      await shown(page, ".book-nav [data-restore-folder]");
    });
    const archived = exists("reference");
    await page.click(".book-nav summary:has-text('Archive')");
    await changing(page, async () => {
      await page.click(".book-nav [data-restore-folder]");
      await shown(page, folder("reference"));
    });
    await waitNotice(page, "Restored");
    return { archived, notice: await noticeText(page), back: exists("reference", "diagrams.md") };
  });

  await seen.step("delete_an_archived_folder_and_undo", async () => {
    await changing(page, async () => {
      await folderStep(page, "reference", "data-folder-archive");
      await shown(page, ".book-nav [data-delete-folder]");
    });
    await page.click(".book-nav [data-delete-folder]");
    const text = await changing(page, async () => {
      await page.click(".step-dialog .step-confirm");
      await waitNotice(page, "trash");
      await gone(page, ".book-nav [data-delete-folder]");
      return noticeText(page);
    });
    await page.click(".step-notice .step-undo");
    await shown(page, ".book-nav [data-restore-folder]");
    return { notice: text, archive: exists("archive") };
  });
} finally {
  seen.print();
  await browser.close();
}
