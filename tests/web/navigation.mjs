// Walks a book of some 300 pages at 1400, 900 and 390 px: the current page's row in
// view of the navigation and of its drawer, the drawer scrolling on its own, one line
// per row, the page steps ("+", Archive, Move…, a folder archived under the open page),
// the floating boxes beside the navigation, the links the server cannot preview, and
// the tabs of two folders of one name. Prints what each step saw. Usage:
//   node navigation.mjs <web folder> <server url> <book id> <book folder> <screenshots folder>
import { existsSync, readFileSync, appendFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, pathOf, ready, rpc, traceCalls, releaseHeld, until } from "./browser.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
const at = (key) => `${url}/d/${book}/p/${key}`;
const navRow = (key) => `.book-nav > .nav-list a.nav-page[data-page="${key}"]`;
const summaryOf = (id) => `.book-nav details[data-folder="section:${id}"] > summary`;
const file = (...parts) => join(bookFolder, ...parts);
// Two frames drawn since: a resize, a scroll or an opened drawer is on screen.
const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const calls = (page, method) => page.evaluate((method) => window.zenipCalls.filter((call) => call.method === method), method);

// Whether the row of `key` lies inside the navigation's box and the window.
const rowInView = (page, key) =>
  page.evaluate((selector) => {
    const row = document.querySelector(selector);
    const slot = document.querySelector(".nav-slot").getBoundingClientRect();
    if (row === null) return false;
    const box = row.getBoundingClientRect();
    return box.height > 0 && box.top >= Math.max(slot.top, 0) - 1 && box.bottom <= Math.min(slot.bottom, innerHeight) + 1;
  }, navRow(key));

// Goes to a page through the application's own routing, as a link or a search result does.
async function follow(page, key) {
  await page.evaluate((path) => {
    history.pushState(null, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
  }, new URL(at(key)).pathname);
  await ready(page, key);
  await drawn(page);
}

async function openPage(page, key) {
  await page.goto(at(key));
  await ready(page, key);
  await page.waitForSelector(navRow(key), { state: "attached", timeout: 30000 });
  await drawn(page);
}

// The drawer at this width: it scrolls under the wheel while the page behind it stays,
// shows the current page's row, and closes when a page is chosen.
// A wait that fails says which one it was: several steps wait more than once.
async function named(what, wait) {
  try {
    return await wait();
  } catch (error) {
    throw new Error(`${what}: ${error.message}`);
  }
}

// Waits for the archived page's note; one that never comes says what stood instead and
// the last methods the page called.
async function archivedNoteShown(page) {
  try {
    await page.waitForSelector("#page .archived-note");
  } catch (error) {
    const stood = await page.evaluate(() => ({
      page: document.querySelector("#page")?.dataset.page,
      state: document.querySelector("#page")?.dataset.state,
      address: location.pathname,
      notice: document.querySelector(".step-notice")?.textContent ?? null,
      calls: window.zenipCalls.slice(-8).map((call) => `${call.method} ${call.status}`),
    }));
    // On the first line, which is what the step's failure keeps of a message.
    const [first, ...rest] = error.message.split("\n");
    throw new Error([`${first}; instead: ${JSON.stringify(stood)}`, ...rest].join("\n"));
  }
}

async function drawer(page, width, key) {
  await page.setViewportSize({ width, height: 800 });
  await openPage(page, key);
  await page.click(".nav-button");
  await page.waitForSelector('.book-screen[data-drawer="open"]');
  await drawn(page);
  const currentInView = await rowInView(page, key);
  // The drawer slides in: the wheel goes where the list stands once it has come to rest,
  // not where it passed on the way (on a loaded machine the slide outlasts the script).
  // At rest is once its slide has ended: two frames alike say nothing, since a slide just
  // begun stands at its start in the first two.
  await named("the drawer did not come to rest", () =>
    page.waitForFunction(() => document.querySelector(".nav-slot").getAnimations().length === 0, null, { timeout: 30000 }),
  );
  const before = await page.evaluate(() => ({ slot: document.querySelector(".nav-slot").scrollTop, window: scrollY }));
  const box = await page.locator(".nav-slot").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -3000);
  await named("the navigation did not scroll after the wheel", () =>
    page.waitForFunction((top) => document.querySelector(".nav-slot").scrollTop !== top, before.slot, { timeout: 30000 }),
  );
  const after = await page.evaluate(() => ({
    slot: document.querySelector(".nav-slot").scrollTop,
    window: scrollY,
    fits: document.querySelector(".nav-slot").getBoundingClientRect().bottom <= innerHeight + 1,
  }));
  await page.click(navRow("alpha/page-003"));
  await named("the page clicked in the drawer did not show", () => ready(page, "alpha/page-003"));
  await named("the drawer did not close after the click", () =>
    page.waitForFunction(() => document.querySelector(".book-screen").dataset.drawer === undefined),
  );
  return {
    scrolls_itself: after.fits && after.slot !== before.slot,
    current_in_view: currentInView,
    page_behind_still: after.window === before.window,
    closes_by_choice: true,
  };
}

// The rows of three pages (the current one among them) are one line high; the long
// title wraps.
const rowHeights = (page) =>
  page.evaluate(() => {
    const rows = ["alpha/page-010", "alpha/page-011", "alpha/page-012"];
    const line = (node) => parseFloat(getComputedStyle(node).lineHeight);
    const itemOf = (key) => document.querySelector(`.book-nav > .nav-list a.nav-page[data-page="${key}"]`).closest("li");
    const taller = rows.filter((key) => {
      const item = itemOf(key);
      return item.getBoundingClientRect().height > line(item.querySelector("a")) * 1.5 + 8;
    });
    const long = itemOf("alpha/long");
    return { rows: rows.length, taller, long_wraps: long.getBoundingClientRect().height > line(long.querySelector("a")) * 1.5 };
  });

// The floating boxes shown, and those whose box overlaps the navigation (or its open
// drawer) or the open conversations panel (boxes standing in the panel are its own).
const boxesOverlap = (page) =>
  page.evaluate(() => {
    const shown = [...document.querySelectorAll(".agent-panel, .zp-waiting")].filter(
      (node) => !node.hidden && getComputedStyle(node).display !== "none" && node.getBoundingClientRect().width > 0,
    );
    const keep = [...document.querySelectorAll(".nav-slot, .zc-panel:not([hidden])")].filter((node) => {
      const style = getComputedStyle(node);
      return style.visibility !== "hidden" && style.display !== "none";
    });
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    // What of a box is seen: a dock that scrolls its boxes clips what lies beyond its edge.
    const seenPart = (node) => {
      const rect = node.getBoundingClientRect().toJSON();
      for (let up = node.parentElement; up !== null; up = up.parentElement) {
        if (getComputedStyle(up).overflowY === "visible") continue;
        const clip = up.getBoundingClientRect();
        Object.assign(rect, { top: Math.max(rect.top, clip.top), bottom: Math.min(rect.bottom, clip.bottom) });
      }
      return rect;
    };
    const overlapping = [];
    for (const box of shown) {
      for (const other of keep) {
        if (other.contains(box)) continue;
        if (meets(seenPart(box), other.getBoundingClientRect())) overlapping.push(`${box.className} over ${other.className}`);
      }
    }
    return { boxes: shown.length, overlapping, folded: shown.every((node) => node.dataset.folded !== undefined) };
  });

// The page list at `width`: in the column at 1400 px, in the opened drawer below; and
// back to the column at 1400 px.
async function listAt(page, width) {
  await page.setViewportSize({ width, height: 800 });
  if (width >= 1400) return;
  await page.click(".nav-button");
  await page.waitForSelector('.book-screen[data-drawer="open"]');
  await drawn(page);
}

async function leaveList(page, width) {
  if (width < 1400) {
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.querySelector(".book-screen").dataset.drawer === undefined);
  }
  await page.setViewportSize({ width: 1400, height: 900 });
}

// Holds each call to the server that `held` picks (by its request body) until
// `release` is called; `stop` lets every later one through again.
const holdCalls = async (page, held) => {
  let release;
  const released = new Promise((done) => (release = done));
  const hold = async (route) => {
    if (held(route.request().postDataJSON())) await released;
    await route.fallback();
  };
  await page.route("**/api/rpc", hold);
  return { release, stop: () => page.unroute("**/api/rpc", hold) };
};

const browser = await launch(webFolder);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await traceCalls(context);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);

  await seen.step("far_page_by_address_1400", async () => {
    await openPage(page, "gamma/page-090");
    return { in_view: await rowInView(page, "gamma/page-090"), window_scrolled: await page.evaluate(() => scrollY !== 0) };
  });

  await seen.step("far_page_by_link_1400", async () => {
    await follow(page, "alpha/page-005");
    return { in_view: await rowInView(page, "alpha/page-005"), window_scrolled: await page.evaluate(() => scrollY !== 0) };
  });

  await seen.step("rows_one_line_1400", async () => {
    await openPage(page, "alpha/page-011");
    return rowHeights(page);
  });

  // Rows other than the open page's give their steps a box only under the pointer or
  // the focus; Tab still reaches them from the row, and Shift+Tab from the row after, in
  // the column at 1400 px and in the drawer at 900 and 390.
  for (const width of [1400, 900, 390]) {
    await seen.step(`steps_by_keyboard_${width}`, async () => {
      await listAt(page, width);
      await page.mouse.move(0, 0);
      await page.focus(navRow("alpha/page-012"));
      await page.keyboard.press("Tab");
      const forward = await page.evaluate(() => ({
        focused: document.activeElement.dataset.label,
        shown: getComputedStyle(document.activeElement).opacity === "1",
      }));
      await page.focus(navRow("alpha/page-013"));
      await page.keyboard.press("Shift+Tab");
      const back = await page.evaluate(() => ({
        focused: `${document.activeElement.dataset.label} ${document.activeElement.dataset.more ?? ""}`,
        shown: getComputedStyle(document.activeElement).opacity === "1",
      }));
      await drawn(page);
      await page.screenshot({ path: join(shots, `navigation-steps-${width}.png`) });
      // Behind a folded folder: its heading's steps, not those of the rows folded in it.
      await page.click(summaryOf("alpha"));
      await page.mouse.move(0, 0);
      await page.focus(summaryOf("beta"));
      await page.keyboard.press("Shift+Tab");
      const behindFolded = await page.evaluate(() => `${document.activeElement.dataset.label} ${document.activeElement.dataset.folderMore ?? ""}`);
      await page.click(summaryOf("alpha"));
      await page.mouse.move(0, 0);
      const boxes = await page.$eval(".book-nav", (nav) => ({
        rows: nav.querySelectorAll(".nav-list a.nav-page").length,
        with_a_box: [...nav.querySelectorAll(".nav-list .nav-steps")].filter((group) => getComputedStyle(group).display !== "none").length,
      }));
      await leaveList(page, width);
      return { ...forward, back, behind_folded: behindFolded, few_boxes: boxes.rows > 300 && boxes.with_a_box <= 2 };
    });
  }

  // A folder of more than a hundred pages is drawn in runs of rows laid out only near
  // the view: the "⋯" menu of a run's last row still shows whole, in the column at 1400
  // px and in the drawer at 900 and 390.
  for (const width of [1400, 900, 390]) {
    await seen.step(`run_menu_whole_${width}`, async () => {
      await listAt(page, width);
      const runs = await page.$$eval(`${summaryOf("alpha")} + .nav-list > .nav-run`, (nodes) => nodes.length);
      const last = await page.$eval(`${summaryOf("alpha")} + .nav-list > .nav-run > .nav-list > li:last-child > a.nav-page`, (link) => link.dataset.page);
      await page.$eval(navRow(last), (link) => link.scrollIntoView({ block: "center" }));
      await page.hover(navRow(last));
      await page.click(`.book-nav [data-more="${last}"]`);
      const item = page.locator(`.book-nav [data-rename="${last}"]`);
      await item.waitFor({ state: "visible" });
      await drawn(page);
      const whole = await item.evaluate((node) => {
        const box = node.getBoundingClientRect();
        return document.elementFromPoint(box.left + box.width / 2, box.bottom - 2) === node;
      });
      await page.screenshot({ path: join(shots, `navigation-run-menu-${width}.png`) });
      await page.keyboard.press("Escape");
      await item.waitFor({ state: "hidden" });
      await page.mouse.move(0, 0);
      await leaveList(page, width);
      return { runs, menu_whole: whole };
    });
  }

  // The list drawn again after a change below keeps the row the reader scrolled to where
  // it stood, and a change that leaves the list as it is keeps the very list on screen.
  await seen.step("long_folder_drawn_again_1400", async () => {
    // The first row of the second run at the top of the list's view, then a page added
    // in a folder below it.
    const second = await page.$eval(`${summaryOf("alpha")} + .nav-list > .nav-run:nth-child(2) > .nav-list > li:first-child > a.nav-page`, (link) => link.dataset.page);
    const topOf = (key) => page.$eval(navRow(key), (link) => Math.round(link.getBoundingClientRect().top - document.querySelector(".nav-slot").getBoundingClientRect().top));
    await page.$eval(navRow(second), (link) => link.scrollIntoView({ block: "start" }));
    await drawn(page);
    const before = await topOf(second);
    writeFileSync(file("shelf", "added.md"), "# Added below\n\nText.\n");
    await page.waitForSelector(navRow("shelf/added"), { state: "attached" });
    await drawn(page);
    const moved = Math.abs((await topOf(second)) - before);
    await page.$eval(".book-nav", (nav) => {
      nav.zenipProbe = true;
    });
    writeFileSync(file("alpha", "page-011.md"), "# alpha page-011\n\nChanged.\n");
    await page.waitForFunction(() => document.querySelector('#page[data-state="ready"] .page-content')?.textContent.includes("Changed."));
    await drawn(page);
    const kept = await page.$eval(".book-nav", (nav) => nav.zenipProbe === true);
    return { held: moved <= 2, same_list_kept: kept };
  });

  await seen.step("folder_offers_new_folder", async () => {
    await page.hover(summaryOf("beta"));
    await page.click(`${summaryOf("beta")} [data-folder-more="beta"]`);
    await page.click(`${summaryOf("beta")} [data-new-subfolder="beta"]`);
    await page.fill(".folder-dialog .step-name", "Inner");
    await page.click(".folder-dialog .step-confirm");
    await until(() => existsSync(file("beta", "inner")), "the folder inside beta");
    return true;
  });

  await seen.step("plus_focuses_the_title", async () => {
    await openPage(page, "moving");
    await page.click(".book-nav [data-add-book]");
    await ready(page, "untitled");
    await page.waitForFunction(() => document.activeElement?.dataset.typing === "title");
    const selected = await page.evaluate(() => getSelection().toString());
    await page.keyboard.type("Plans");
    await page.keyboard.press("Enter");
    // The untitled page takes the name of its title.
    await named("the page did not take its typed title's name", async () => {
      try {
        await ready(page, "plans");
      } catch (error) {
        const title = await page.textContent("#page article .page-content h1").catch(() => null);
        const focused = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 80) ?? null);
        throw new Error(`${error.message}; the title reads ${JSON.stringify(title)}, the focus is on ${focused}`);
      }
    });
    return {
      focused: true,
      selected,
      typed: await page.textContent("#page article .page-content h1"),
      file: readFileSync(file("plans.md"), "utf8").split("\n")[0],
    };
  });

  // The title's answer held back until the book has been drawn again for the renamed
  // file: the page stays shown meanwhile, and takes its new name when the answer comes.
  await seen.step("named_before_the_answer_comes", async () => {
    await openPage(page, "moving");
    await page.evaluate(() => (window.zenipHold = "page.title"));
    await page.click(".book-nav [data-add-book]");
    await ready(page, "untitled");
    await page.waitForFunction(() => document.activeElement?.dataset.typing === "title");
    await page.keyboard.type("Notes");
    await page.keyboard.press("Enter");
    await until(() => existsSync(file("notes.md")) && !existsSync(file("untitled.md")), "the file renamed for its title");
    await named("the book was not drawn again for the renamed file", () =>
      page.waitForSelector(navRow("notes"), { state: "attached", timeout: 30000 }),
    );
    await drawn(page);
    const kept = await page.evaluate(() => {
      const slot = document.querySelector("#page");
      return `${slot.dataset.state} ${slot.dataset.page}`;
    });
    await releaseHeld(page, "page.title");
    await named("the page did not follow its new name", () => ready(page, "notes"));
    return { kept, file: readFileSync(file("notes.md"), "utf8").split("\n")[0] };
  });

  // "+" held down while an agent's write draws the book again still makes the page when
  // let go: the list, come out the same, is kept, and so is the button under the pointer.
  await seen.step("plus_pressed_through_a_redraw", async () => {
    await openPage(page, "moving");
    const shown = () => page.evaluate(() => performance.getEntriesByName("zenip-page-shown").length);
    const before = await shown();
    const box = await page.locator(".book-nav [data-add-book]").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.evaluate(() => (window.zenipPressed = document.querySelector(".book-nav [data-add-book]")));
    appendFileSync(file("moving.md"), "\nA line the agent added.\n");
    await page.waitForFunction((count) => performance.getEntriesByName("zenip-page-shown").length > count, before, { timeout: 30000 });
    if (!(await page.evaluate(() => window.zenipPressed.isConnected))) throw new Error("the pressed + was replaced by the book drawn again");
    await page.mouse.up();
    await ready(page, "untitled");
    const made = existsSync(file("untitled.md"));
    // Nothing typed yet: the undo key takes the new page back.
    await page.waitForFunction(() => document.activeElement?.dataset.typing === "title", null, { timeout: 30000 });
    await page.keyboard.press("Control+z");
    await ready(page, "moving");
    await until(() => !existsSync(file("untitled.md")), "the new page taken back");
    return { made, undone: true };
  });

  // The list waits unseen for its live sections for a moment at most from its first
  // drawing: one drawn again after that moment (an agent's write) is seen at once, and is
  // the list already shown, kept, in the column and in the drawer.
  for (const width of [1400, 900, 390]) {
    await seen.step(`drawn_again_after_the_live_wait_${width}`, async () => {
      const held = await holdCalls(page, (body) => body?.method === "questions.open");
      try {
        await page.setViewportSize({ width, height: 800 });
        await openPage(page, "moving");
        await listAt(page, width);
        await page.waitForFunction(() => document.querySelector(".book-nav")?.dataset.live === undefined, null, { timeout: 30000 });
        const before = await page.evaluate(() => performance.getEntriesByName("zenip-page-shown").length);
        await page.evaluate(() => {
          window.zenipNav = document.querySelector(".book-nav");
          window.zenipNavHtml = window.zenipNav.outerHTML;
        });
        appendFileSync(file("moving.md"), `\nAnother line the agent added at ${width} px.\n`);
        await page.waitForFunction((count) => performance.getEntriesByName("zenip-page-shown").length > count, before, { timeout: 30000 });
        await drawn(page);
        await page.screenshot({ path: join(shots, `navigation_drawn_again_${width}.png`) });
        const seenThen = await page.evaluate(() => {
          const nav = document.querySelector(".book-nav");
          const row = nav.querySelector('a.nav-page[data-page="moving"]').getBoundingClientRect();
          const atRow = document.elementFromPoint(row.left + row.width / 2, row.top + row.height / 2);
          const kept = nav === window.zenipNav;
          // Where a list drawn anew first differs from the one it replaced, should it not be kept.
          const now = nav.outerHTML;
          const was = window.zenipNavHtml;
          let at = 0;
          while (at < now.length && now[at] === was[at]) at += 1;
          const differs = kept ? {} : { differs: { was: was.slice(Math.max(0, at - 80), at + 120), now: now.slice(Math.max(0, at - 80), at + 120) } };
          return { kept, seen: getComputedStyle(nav).visibility === "visible" && nav.contains(atRow), ...differs };
        });
        await leaveList(page, width);
        return seenThen;
      } finally {
        held.release();
        await held.stop();
      }
    });
  }

  // Another page opened from the list: its row shows its steps as the open page's row
  // does, the row left gives them up, and the list an agent's write draws again comes
  // out the same and is kept.
  for (const width of [1400, 900, 390]) {
    await seen.step(`opened_row_keeps_its_steps_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await openPage(page, "moving");
      await listAt(page, width);
      await page.click(navRow("notes"));
      await ready(page, "notes");
      await listAt(page, width);
      const rows = () =>
        page.evaluate(() => {
          const row = (key) => document.querySelector(`.book-nav > .nav-list a.nav-page[data-page="${key}"]`).parentElement;
          return { opened: row("notes").querySelector(":scope > .nav-steps[data-kept]") !== null, left: row("moving").dataset.steps ?? null };
        });
      const before = await rows();
      const shown = await page.evaluate(() => performance.getEntriesByName("zenip-page-shown").length);
      await page.evaluate(() => (window.zenipNav = document.querySelector(".book-nav")));
      appendFileSync(file("notes.md"), `\nA line the agent added at ${width} px.\n`);
      await page.waitForFunction((count) => performance.getEntriesByName("zenip-page-shown").length > count, shown, { timeout: 30000 });
      await drawn(page);
      await page.screenshot({ path: join(shots, `navigation_opened_row_${width}.png`) });
      const kept = await page.evaluate(() => document.querySelector(".book-nav") === window.zenipNav);
      await leaveList(page, width);
      return { ...before, kept };
    });
  }

  await seen.step("archive_opens_the_neighbour", async () => {
    await openPage(page, "alpha/page-001");
    await page.click('.page-menu [data-step="Archive"]');
    await ready(page, "alpha/page-002");
    return { shown: await page.getAttribute("#page", "data-page"), gone: !existsSync(file("alpha", "page-001.md")) };
  });

  await seen.step("move_to_a_chosen_folder", async () => {
    await openPage(page, "moving");
    await page.click('.page-menu [data-step="Move…"]');
    await page.click('.move-dialog [data-move-to="shelf"]');
    await ready(page, "shelf/moving");
    return { shown: await page.getAttribute("#page", "data-page"), file: existsSync(file("shelf", "moving.md")) };
  });

  await seen.step("archive_the_open_pages_folder", async () => {
    await openPage(page, "walk/first");
    await page.hover(summaryOf("walk"));
    await page.click(`${summaryOf("walk")} [data-folder-more="walk"]`);
    await page.click(`${summaryOf("walk")} [data-folder-archive="walk"]`);
    await archivedNoteShown(page);
    return {
      note: await page.textContent("#page .archived-note p"),
      restore: await page.isVisible("#page .archived-note [data-restore-archived]"),
      raw_error: (await page.textContent("#page")).includes("has no page"),
    };
  });

  await seen.step("restore_brings_it_back", async () => {
    await page.click("#page .archived-note [data-restore-archived]");
    await ready(page, "walk/first");
    // The server's word of the restore can draw the page before the restore's own answer
    // puts up its notice; until then the notice shown is the archive's, with its Undo.
    await page.waitForFunction(() => document.querySelector(".step-notice span")?.textContent.startsWith("Restored"), undefined, {
      timeout: 30000,
    });
    return { shown: await page.getAttribute("#page", "data-page"), file: existsSync(file("walk", "first.md")) };
  });

  await seen.step("undo_of_the_archive_brings_the_page_back", async () => {
    await page.hover(summaryOf("walk"));
    await page.click(`${summaryOf("walk")} [data-folder-more="walk"]`);
    await page.click(`${summaryOf("walk")} [data-folder-archive="walk"]`);
    await archivedNoteShown(page);
    await page.click(".step-notice .step-undo");
    await ready(page, "walk/first");
    return { shown: await page.getAttribute("#page", "data-page"), file: existsSync(file("walk", "first.md")) };
  });

  // Undo pressed while the archived page is still on its way: the reader ends on the
  // page they were reading, not on the archive's copy the undo took back.
  await seen.step("undo_before_the_archived_page_comes", async () => {
    await openPage(page, "walk/first");
    const held = await holdCalls(page, (body) => body?.method === "page.get" && String(body.params?.page).startsWith("archive/"));
    await page.hover(summaryOf("walk"));
    await page.click(`${summaryOf("walk")} [data-folder-more="walk"]`);
    await page.click(`${summaryOf("walk")} [data-folder-archive="walk"]`);
    await page.click(".step-notice .step-undo");
    await page.waitForFunction(() => document.querySelector(".step-notice") === null || !document.querySelector(".step-notice .step-undo"), undefined, {
      timeout: 30000,
    });
    await page.waitForFunction(() => window.zenipCalls.some((call) => call.method === "folder.undo"), undefined, { timeout: 30000 });
    const asked = (await calls(page, "page.get")).length;
    held.release();
    // The archived page's answer has come and gone by the time it is read.
    await page.waitForFunction((asked) => window.zenipCalls.filter((call) => call.method === "page.get").length > asked, asked, { timeout: 30000 });
    // Whatever the address names stands drawn (or said to be gone).
    await page.waitForFunction(
      () => {
        const shown = document.querySelector("#page");
        const key = decodeURIComponent(window.location.pathname.split("/p/")[1] ?? "");
        return shown?.dataset.page === key && ["ready", "archived", "failed"].includes(shown.dataset.state);
      },
      undefined,
      { timeout: 30000 },
    );
    await held.stop();
    return { shown: await page.getAttribute("#page", "data-page"), address: pathOf(page).endsWith("/p/walk/first"), file: existsSync(file("walk", "first.md")) };
  });

  // The archived page drawn before the book's outline that lists the archive comes (a
  // large book's outline answers later than a page, more so on a busy machine): the
  // note comes once the outline does.
  await seen.step("archived_page_drawn_before_its_outline", async () => {
    await openPage(page, "walk/first");
    const held = await holdCalls(page, (body) => body?.method === "document.get");
    try {
      await page.hover(summaryOf("walk"));
      await page.click(`${summaryOf("walk")} [data-folder-more="walk"]`);
      await page.click(`${summaryOf("walk")} [data-folder-archive="walk"]`);
      await page.waitForSelector('#page[data-state="ready"][data-page^="archive/"][data-page$="/first"]');
    } finally {
      held.release();
      await held.stop();
    }
    await archivedNoteShown(page);
    const note = await page.textContent("#page .archived-note p");
    await page.click(".step-notice .step-undo");
    await ready(page, "walk/first");
    return { note, file: existsSync(file("walk", "first.md")) };
  });

  await seen.step("gone_page_not_asked_again", async () => {
    await openPage(page, "walk/second");
    // Another window (or an agent) archives the folder of the page shown here.
    await rpc(page, "folder.archive", { document: book, folder: "walk" });
    await page.waitForSelector('#page[data-state="archived"] .archived-note');
    const asked = (await calls(page, "page.get")).length;
    const outlines = (await calls(page, "document.get")).length;
    // The book changes twice more: its outline is read again, the gone page is not.
    for (const note of ["\nOne.\n", "\nTwo.\n"]) {
      const before = (await calls(page, "document.get")).length;
      appendFileSync(file("index.md"), note);
      await page.waitForFunction((count) => window.zenipCalls.filter((call) => call.method === "document.get").length > count, before);
    }
    await page.waitForFunction((count) => window.zenipCalls.filter((call) => call.method === "document.get").length >= count + 2, outlines);
    return { note: await page.isVisible("#page .archived-note"), asked_again: (await calls(page, "page.get")).length - asked };
  });

  await seen.step("no_unfurl_the_server_refuses", async () => {
    await openPage(page, "index");
    await page.waitForFunction(() => document.querySelectorAll('#page a[data-chip="plain"]').length === 2);
    return {
      kinds_asked: (await calls(page, "link.kinds")).length,
      unfurls: (await calls(page, "link.unfurl")).length,
      plain: await page.locator('#page a[data-chip="plain"]').count(),
    };
  });

  await seen.step("boxes_leave_the_navigation_free_1400", async () => {
    await page.waitForSelector("#waiting-for-you:not([hidden])");
    await page.waitForSelector(".agent-panel:not([hidden])");
    await page.click('.zc-margin[aria-label^="Comment on this"] >> nth=0');
    await page.waitForSelector(".zc-panel:not([hidden])");
    await drawn(page);
    const seenHere = await boxesOverlap(page);
    await page.click(".zc-panel .zc-close");
    return { boxes: seenHere.boxes, overlapping: seenHere.overlapping };
  });

  await seen.step("tabs_of_one_name", async () => {
    await page.waitForSelector(".tab-bar .tab");
    return page.$$eval(".tab-bar .tab", (tabs) => tabs.map((tab) => tab.textContent).filter((text) => text.startsWith("Src")));
  });

  await seen.step("boxes_leave_the_navigation_free_900", async () => {
    await page.setViewportSize({ width: 900, height: 800 });
    await page.click(".nav-button");
    await page.waitForSelector('.book-screen[data-drawer="open"]');
    await drawn(page);
    const seenHere = await boxesOverlap(page);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.querySelector(".book-screen").dataset.drawer === undefined);
    await drawn(page);
    const closed = await boxesOverlap(page);
    return { boxes: closed.boxes, overlapping: [...seenHere.overlapping, ...closed.overlapping] };
  });

  await seen.step("drawer_900", () => drawer(page, 900, "gamma/page-080"));

  const narrow = await browser.newContext({ viewport: { width: 390, height: 800 } });
  await traceCalls(narrow);
  const phone = await narrow.newPage();
  phone.setDefaultTimeout(30000);

  await seen.step("drawer_390", () => drawer(phone, 390, "gamma/page-070"));

  await seen.step("rows_one_line_390", async () => {
    await openPage(phone, "alpha/page-011");
    await phone.click(".nav-button");
    await phone.waitForSelector('.book-screen[data-drawer="open"]');
    await drawn(phone);
    const heights = await rowHeights(phone);
    await phone.keyboard.press("Escape");
    return heights;
  });

  await seen.step("boxes_leave_the_navigation_free_390", async () => {
    await openPage(phone, "index");
    await phone.waitForSelector("#waiting-for-you:not([hidden])");
    await phone.waitForSelector(".agent-panel:not([hidden])");
    const closed = await boxesOverlap(phone);
    await phone.click(".nav-button");
    await phone.waitForSelector('.book-screen[data-drawer="open"]');
    await drawn(phone);
    const open = await boxesOverlap(phone);
    return { boxes: closed.boxes, overlapping: [...closed.overlapping, ...open.overlapping], folded: closed.folded };
  });
} finally {
  await browser.close();
}
seen.print();
