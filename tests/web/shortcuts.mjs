// The keyboard shortcuts in a browser against a running zenip server: the tab closed
// last reopened at its place (by the key config.toml sets, not by the default it
// replaces), the page list unfolded to the open page and lit (wide and narrow), a
// block's link on the clipboard, the block at the editor's caret turned into each kind
// and a heading saved to the file, the UI hidden and shown, the page moved, a review's
// places and files reached by their single keys; then keys recorded on the settings
// page, with each refusal.
// Usage: node shortcuts.mjs <web folder> <server url> <book id> <notes id> <book folder> <config.toml>
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, until, untilInPage } from "./browser.mjs";

const [webFolder, url, book, notes, bookFolder, configFile] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const shortcutsReady = (page) => page.waitForSelector('html[data-shortcuts="ready"]', { state: "attached", timeout: 30000 });
const open = async (page, key) => {
  await page.goto(`${url}/d/${book}/p/${key}`);
  await ready(page, key);
  await shortcutsReady(page);
};
// The address as the page itself has it now (pushState is seen there at once).
const pathOf = (page) => page.evaluate(() => location.pathname);

try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, permissions: ["clipboard-read", "clipboard-write"] });
  const page = await context.newPage();

  await seen.step("reopen_tab", async () => {
    await open(page, "guide/setup");
    await page.waitForSelector(`.tab[data-document="${notes}"]`, { timeout: 30000 });
    await page.evaluate(() => window.zenipMenu("close-tab"));
    await page.waitForURL(`**/d/${notes}`, { timeout: 30000 });
    const closed = await pathOf(page);
    // The file gave the action another key: its default does nothing now.
    await page.keyboard.press("Shift+Meta+KeyT");
    const defaultKey = await pathOf(page);
    await page.keyboard.press("Alt+Control+KeyR");
    await page.waitForURL(`**/d/${book}/p/guide/setup`, { timeout: 30000 });
    await page.waitForSelector(`.tab[data-document="${book}"][aria-selected="true"]`, { timeout: 30000 });
    return {
      closed,
      default_key: defaultKey,
      reopened: await pathOf(page),
      tabs: await page.$$eval(".tab", (tabs) => tabs.map((tab) => tab.textContent)),
      selected: await page.textContent('.tab[aria-selected="true"]'),
    };
  });

  await seen.step("reveal_page", async () => {
    await open(page, "guide/deep/usage");
    await page.evaluate(() => document.querySelectorAll("#book-navigation details").forEach((folder) => (folder.open = false)));
    await page.keyboard.press("Alt+Meta+KeyL");
    return page.evaluate(() => {
      const link = document.querySelector("#book-navigation a.nav-page[data-lit]");
      const open = [];
      for (let up = link?.closest("details"); up; up = up.parentElement?.closest("details")) open.push(up.open);
      return { open, lit: link !== null, current: link?.getAttribute("aria-current") === "page" ? link.dataset.page : null };
    });
  });

  // At 900 and 390 px the page list is a drawer: the key opens it at the page.
  await seen.step("reveal_page_narrow", async () => {
    const answers = [];
    for (const width of [900, 390]) {
      const narrow = await context.newPage();
      await narrow.setViewportSize({ width, height: 800 });
      await open(narrow, "guide/deep/usage");
      await narrow.keyboard.press("Alt+Meta+KeyL");
      answers.push(
        await narrow.evaluate(() => ({
          drawer: document.querySelector(".book-screen")?.dataset.drawer ?? null,
          lit: document.querySelector('#book-navigation a.nav-page[data-lit][data-page="guide/deep/usage"]') !== null,
        })),
      );
      await narrow.close();
    }
    return answers;
  });

  let blockKey = "";
  await seen.step("copy_block_link", async () => {
    await open(page, "guide/setup");
    const key = await page.evaluate(() => {
      const block = Array.from(document.querySelectorAll("#page [data-block]")).find((node) => node.textContent.includes("Second words"));
      const range = document.createRange();
      range.selectNodeContents(block);
      const selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      return block.dataset.block;
    });
    await page.evaluate(() => navigator.clipboard.writeText(""));
    await page.keyboard.press("Alt+Meta+KeyC");
    await untilInPage(page, async () => (await navigator.clipboard.readText()) !== "", null, { polling: 50, what: "the link copied" });
    const link = await page.evaluate(() => navigator.clipboard.readText());
    const hash = link.indexOf("#");
    blockKey = key;
    return { same_block: link.slice(hash + 1) === key, link: link.slice(0, hash + 1) };
  });

  // In the editor the block is the one whose lines hold the caret.
  await seen.step("copy_block_link_in_the_editor", async () => {
    await page.click(".page-edit");
    const text = await page.waitForSelector(".page-editor-text", { timeout: 30000 });
    await text.evaluate((node) => {
      node.focus();
      node.selectionStart = node.selectionEnd = node.value.indexOf("Second") + 3;
    });
    await page.evaluate(() => navigator.clipboard.writeText(""));
    await page.keyboard.press("Alt+Meta+KeyC");
    await untilInPage(page, async () => (await navigator.clipboard.readText()) !== "", null, { polling: 50, what: "the link copied" });
    const link = await page.evaluate(() => navigator.clipboard.readText());
    await page.click(".page-editor-close");
    return link.slice(link.indexOf("#") + 1) === blockKey;
  });

  await seen.step("turn_into", async () => {
    await page.click(".page-edit");
    const text = await page.waitForSelector(".page-editor-text", { timeout: 30000 });
    const keys = {
      turn_into_text: "Digit0",
      turn_into_heading_1: "Digit1",
      turn_into_heading_2: "Digit2",
      turn_into_heading_3: "Digit3",
      turn_into_task: "Digit4",
      turn_into_bullet: "Digit5",
      turn_into_numbered: "Digit6",
      turn_into_toggle: "Digit7",
      turn_into_code: "Digit8",
    };
    const turned = {};
    for (const [action, digit] of Object.entries(keys)) {
      await text.evaluate((node) => {
        node.value = "First words.";
        node.focus();
        node.selectionStart = node.selectionEnd = 3;
      });
      await page.keyboard.press(`Alt+Meta+${digit}`);
      turned[action] = await text.evaluate((node) => node.value);
    }
    return turned;
  });

  // The block at the caret, whatever it was: a task, a fenced code block, a paragraph of
  // two lines, a heading below another block; the rest of the text stays.
  await seen.step("turn_into_edges", async () => {
    const cases = [
      ["- [ ] Task words", 4, "Digit1"],
      ["```\ncode line\n```", 6, "Digit0"],
      ["two\nlines\n\nafter", 1, "Digit5"],
      ["Para one.\n\n## Head", 14, "Digit6"],
      ["<details>\n<summary>Fold</summary>\n\nInside.\n\n</details>", 14, "Digit2"],
    ];
    const out = [];
    for (const [value, caret, digit] of cases) {
      await page.evaluate(([text, at]) => {
        const node = document.querySelector(".page-editor-text");
        node.value = text;
        node.focus();
        node.selectionStart = node.selectionEnd = at;
      }, [value, caret]);
      await page.keyboard.press(`Alt+Meta+${digit}`);
      out.push(await page.evaluate(() => document.querySelector(".page-editor-text").value));
    }
    return out;
  });

  await seen.step("turn_into_heading_saved", async () => {
    const file = join(bookFolder, "guide", "setup.md");
    const source = readFileSync(file, "utf8");
    await page.evaluate((original) => {
      const node = document.querySelector(".page-editor-text");
      node.value = original;
      node.focus();
      node.selectionStart = node.selectionEnd = original.indexOf("Second") + 2;
    }, source);
    await page.keyboard.press("Alt+Meta+Digit2");
    await page.keyboard.press("Control+KeyS");
    await until(() => readFileSync(file, "utf8") !== source, "the saved file");
    await page.click(".page-editor-close");
    return readFileSync(file, "utf8");
  });

  await seen.step("turn_into_page", async () => {
    await page.click(".page-edit");
    const text = await page.waitForSelector(".page-editor-text", { timeout: 30000 });
    await text.evaluate((node) => {
      node.value = "# Setup\n\nA new topic.\n";
      node.focus();
      node.selectionStart = node.selectionEnd = "# Setup\n\nA new".length;
    });
    await page.keyboard.press("Alt+Meta+Digit9");
    await page.waitForFunction(() => document.querySelector(".page-editor-text")?.value.includes("]("), null, { timeout: 30000 });
    const value = await text.evaluate((node) => node.value);
    await page.click(".page-editor-close");
    await page.waitForSelector('#book-navigation a.nav-page:text("A new topic")', { timeout: 30000 });
    return { linked: /^# Setup\n\n\[A new topic\]\([^)]+\)\n$/.test(value), saved: /\[A new topic\]/.test(readFileSync(join(bookFolder, "guide", "setup.md"), "utf8")) };
  });

  await seen.step("hide_ui", async () => {
    const visible = () => Promise.all([page.isVisible(".top-bar"), page.isVisible(".nav-slot")]);
    await page.locator("#page h1").click();
    await page.keyboard.press("Meta+Backslash");
    const hidden = await visible();
    await page.keyboard.press("Meta+Backslash");
    return { hidden, shown: await visible() };
  });

  await seen.step("move_page", async () => {
    await open(page, "guide/deep/usage");
    await page.keyboard.press("Shift+Meta+KeyM");
    const dialog = await page.waitForSelector(".move-dialog", { timeout: 30000 });
    const shown = await dialog.isVisible();
    await page.click('.move-dialog [data-move-to=""]');
    const moved = () => existsSync(join(bookFolder, "usage.md")) && !existsSync(join(bookFolder, "guide", "deep", "usage.md"));
    await until(moved, "the page moved to the top of the book");
    return { dialog: shown, moved: moved() };
  });

  const review = "review-feature-x";
  const comment = async (path, line, words) => {
    const count = await page.$$eval(".review-thread", (nodes) => nodes.length);
    await page.click(`.review-row[data-path="${path}"][data-side="new"][data-line="${line}"] .review-line-number`);
    await page.fill(".review-comment-text", words);
    await page.click(".review-comment-send");
    await page.waitForFunction((before) => document.querySelectorAll(".review-thread").length > before, count, { timeout: 30000 });
  };
  const currentPlace = () =>
    page.evaluate(() => {
      const row = document.querySelector('.review-row[data-place-current="true"]');
      return row === null ? null : `${row.dataset.path}:${row.dataset.line}`;
    });

  await seen.step("review_places", async () => {
    await open(page, review);
    await page.waitForSelector('.review[data-state="ready"]', { timeout: 30000 });
    await comment("src/app.txt", 10, "Why ten?");
    await comment("notes.md", 1, "A title?");
    await page.waitForSelector('.review[data-state="ready"]:not([data-fetching])', { timeout: 30000 });
    await page.locator(".review-branch").click();
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press("KeyN");
    const next = await currentPlace();
    await page.keyboard.press("KeyN");
    const nextAgain = await currentPlace();
    await page.keyboard.press("KeyP");
    return { next, next_again: nextAgain, previous: await currentPlace(), book_page_kept: (await pathOf(page)) === `/d/${book}/p/${review}` };
  });

  await seen.step("review_find_file", async () => {
    await page.keyboard.press("KeyT");
    const focused = await page.evaluate(() => document.activeElement?.classList.contains("review-file-filter") === true);
    await page.keyboard.type("app");
    const choices = await page.$$eval(".review-file-choice", (nodes) => nodes.map((node) => node.dataset.path));
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector(".review-file-list")?.hidden === true, null, { timeout: 30000 });
    const opened = await page.evaluate(() => document.activeElement?.closest("details.review-file")?.dataset.path ?? null);
    return { focused, choices, opened };
  });

  await seen.step("focus_keys_while_the_flag_is_off", async () => {
    await page.keyboard.press("Control+Meta+Digit3");
    return { focus: await page.evaluate(() => document.documentElement.dataset.focus ?? null), switch: await page.isVisible(".focus-switch") };
  });

  const answerOf = (key) => page.textContent(`.setting[data-key="shortcuts.${key}"] .setting-answer`);
  const press = async (key, keys) => {
    await page.click(`#setting-shortcuts-${key}`);
    await page.keyboard.press(keys);
    return answerOf(key);
  };

  await seen.step("record_refusals", async () => {
    await page.goto(`${url}/settings/appearance`);
    await page.waitForSelector("#setting-shortcuts-reopen_tab", { timeout: 30000 });
    await shortcutsReady(page);
    return {
      no_modifier: await press("reopen_tab", "KeyX"),
      fixed: await press("reopen_tab", "Control+Tab"),
      taken: await press("reopen_tab", "Alt+Meta+KeyL"),
      review_with_modifier: await press("review_next", "Control+KeyN"),
    };
  });

  await seen.step("recorded", async () => {
    await press("reopen_tab", "Control+Alt+KeyJ");
    await page.waitForFunction(() => document.querySelector('.setting[data-key="shortcuts.reopen_tab"] .setting-answer')?.textContent === "Saved", null, { timeout: 30000 });
    await press("review_next", "KeyJ");
    await page.waitForFunction(() => document.querySelector('.setting[data-key="shortcuts.review_next"] .setting-answer')?.textContent === "Saved", null, { timeout: 30000 });
    const file = readFileSync(configFile, "utf8");
    return {
      reopen_tab: await page.inputValue("#setting-shortcuts-reopen_tab"),
      review_next: await page.inputValue("#setting-shortcuts-review_next"),
      in_file: file.includes('reopen_tab = "Ctrl+Alt+KeyJ"') && file.includes('review_next = "KeyJ"'),
    };
  });
  await seen.step("focus_views", async () => {
    await page.goto(`${url}/settings/advanced`);
    await page.click("#setting-flags-focus_views", { timeout: 30000 });
    await page.waitForFunction(() => document.querySelector('.setting[data-key="flags.focus_views"] .setting-answer')?.textContent === "Saved", null, { timeout: 30000 });
    await open(page, review);
    await page.waitForSelector(".focus-switch:not([hidden])", { timeout: 30000 });
    const focus = () => page.evaluate(() => document.documentElement.dataset.focus ?? null);
    await page.keyboard.press("Control+Meta+Digit3");
    const code = { focus: await focus(), conversation_shown: await page.isVisible(".float-dock"), page_list_shown: await page.isVisible(".nav-slot") };
    await page.keyboard.press("Control+Meta+Digit2");
    const conversation = await focus();
    await page.click('.focus-switch [data-view="all"]');
    return { code, conversation, all: await focus(), pressed: await page.getAttribute('.focus-switch [data-view="all"]', "aria-pressed") };
  });
  // The focus chosen is part of the reading place: a reload brings it back.
  for (const [width, key, view] of [[1400, "Digit3", "code"], [900, "Digit2", "conversation"], [390, "Digit3", "code"]]) {
    await seen.step(`focus_kept_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await open(page, review);
      await page.waitForSelector(".focus-switch:not([hidden])", { timeout: 30000 });
      await page.keyboard.press(`Control+Meta+${key}`);
      await until(async () => (await rpc(page, "document.get", { target: book })).reading?.focus === view, `the reading's focus ${view}`, { every: 50 });
      await page.reload();
      await ready(page, review);
      await page.waitForFunction((view) => document.documentElement.dataset.focus === view, view, { timeout: 30000 });
      const restored = { focus: view, pressed: await page.getAttribute(`.focus-switch [data-view="${view}"]`, "aria-pressed") };
      await page.keyboard.press("Control+Meta+Digit1");
      return restored;
    });
  }
} finally {
  await browser.close();
  seen.print();
}
