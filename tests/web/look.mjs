// The pages as one product: the start page (its folder field where the server has no
// folder dialog), the settings (a switch, a choice and a number saved on change, a
// value the environment sets said as such), a review page (verdict, summary, Submit)
// and a book's navigation, each at 1400, 900 and 390 px in light and dark: nothing
// wider than the window, no two panels over each other, every control the design
// system's, each navigation row one line high. Screenshots at 1400 px light and 390 px
// dark. Prints what each step saw. Usage:
//   node look.mjs <web folder> <server url> <book id> <review book id> <review page> <folder to open> <screenshot folder>
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { Observations, drawnAfterChange, eventCursor, launch, ready, rpc, traceChannel } from "./browser.mjs";

const [webFolder, url, book, reviewBook, reviewPage, folderToOpen, shots] = process.argv.slice(2);
const seen = new Observations();

const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const pages = {
  start: { path: "/", wait: (page) => page.waitForSelector("#start .start-where", { timeout: 30000 }) },
  settings: { path: "/settings/general", wait: (page) => page.waitForSelector('.setting[data-key="server.port"]', { timeout: 30000 }) },
  review: {
    path: `/d/${reviewBook}/p/${reviewPage}`,
    wait: async (page) => {
      await ready(page, reviewPage);
      await page.waitForSelector('.review[data-state="ready"] .review-submit-bar', { timeout: 30000 });
    },
  },
  reading: { path: `/d/${book}/p/guide/pictures`, wait: (page) => ready(page, "guide/pictures") },
};

// What the window shows wrong: nodes reaching past its right edge (outside a box that
// scrolls sideways), panels over each other, controls without the design system's class
// or with the browser's own look.
const faults = (page) =>
  page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const visible = (node) => {
      const box = node.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      for (let up = node; up !== null; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.display === "none" || style.visibility === "hidden") return false;
      }
      return true;
    };
    const name = (node) => `${node.tagName.toLowerCase()}.${[...node.classList].join(".")}`;
    const wide = [...document.querySelectorAll("body *")].filter((node) => {
      const box = node.getBoundingClientRect();
      if (box.width === 0 || box.right <= width + 1) return false;
      for (let up = node.parentElement; up !== null; up = up.parentElement) {
        const overflow = getComputedStyle(up).overflowX;
        if ((overflow === "auto" || overflow === "scroll" || overflow === "hidden") && up.getBoundingClientRect().right <= width + 1) return false;
      }
      return visible(node);
    });
    const panelSelectors = [
      ".top-bar",
      ".nav-slot",
      ".page-slot",
      ".toc-slot",
      ".zc-panel",
      ".agent-panel",
      ".settings-side",
      ".settings-body",
      ".home-intro",
      ".start",
      ".home-sessions",
    ];
    // On a narrow window the conversations are a sheet over the whole window, by design.
    const sheet = (node) => node.matches(".zc-panel") && node.getBoundingClientRect().width >= width - 1;
    const panels = panelSelectors.flatMap((selector) => [...document.querySelectorAll(selector)]).filter((node) => visible(node) && !sheet(node));
    const overlapping = [];
    for (let a = 0; a < panels.length; a++) {
      for (let b = a + 1; b < panels.length; b++) {
        if (panels[a].contains(panels[b]) || panels[b].contains(panels[a])) continue;
        const one = panels[a].getBoundingClientRect();
        const other = panels[b].getBoundingClientRect();
        const across = Math.min(one.right, other.right) - Math.max(one.left, other.left);
        const down = Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top);
        if (across > 1 && down > 1) overlapping.push(`${name(panels[a])} × ${name(panels[b])}`);
      }
    }
    const designed = ["ui-button", "ui-field", "ui-select", "ui-switch", "ui-check"];
    const controls = [...document.querySelectorAll("button, input:not([type=hidden]), select, textarea")].filter(visible);
    const plain = controls.filter((node) => !designed.some((kind) => node.classList.contains(kind)));
    const browserLook = controls.filter((node) => getComputedStyle(node).appearance !== "none");
    return {
      page_scrolls_sideways: document.documentElement.scrollWidth > width,
      wider_than_the_window: wide.slice(0, 3).map(name),
      overlapping: overlapping.slice(0, 3),
      controls: controls.length > 0,
      without_the_class: plain.slice(0, 3).map(name),
      with_the_browsers_look: browserLook.slice(0, 3).map(name),
    };
  });

// The navigation's rows taller than one line whose title does not wrap.
const tallRows = (page) =>
  page.evaluate(() => {
    const rows = [...document.querySelectorAll(".nav-slot a.nav-page")].filter((link) => link.getBoundingClientRect().height > 0);
    const tall = rows.filter((link) => {
      const row = link.closest("summary") ?? link.parentElement;
      const line = parseFloat(getComputedStyle(link).lineHeight) || 24;
      const range = document.createRange();
      range.selectNodeContents(link);
      const lines = new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
      return lines <= 1 && row.getBoundingClientRect().height > line * 1.5;
    });
    return { rows: rows.length > 0, taller_than_a_line: tall.slice(0, 3).map((link) => link.dataset.page) };
  });

const browser = await launch(webFolder);
try {
  mkdirSync(shots, { recursive: true });
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, colorScheme: "light" });
  await traceChannel(context);
  const page = await context.newPage();
  const go = async (which) => {
    await page.goto(`${url}${pages[which].path}`);
    await pages[which].wait(page);
    await drawn(page);
  };

  await seen.step("start_says_what_zenip_is", async () => {
    await go("start");
    return {
      title: await page.textContent(".home-intro h1"),
      lead: (await page.textContent(".home-lead")).length > 20,
      parts: await page.$$eval("#start .start-part h2", (nodes) => nodes.map((node) => node.textContent)),
    };
  });

  // The test's server may not open dialogs: the page offers a folder field instead,
  // completed with the folders the server lists.
  await seen.step("start_folder_field", async () => {
    await page.click("#start .start-choose");
    await page.waitForSelector("#start .start-folder", { timeout: 30000 });
    const said = await page.textContent("#start .start-choose-answer");
    await page.fill("#start .start-folder", `${dirname(folderToOpen)}/`);
    await page.waitForFunction(() => document.querySelectorAll("#start-folder-list option").length > 0, null, { timeout: 30000 });
    const offered = await page.$$eval("#start-folder-list option", (options) => options.map((option) => option.value));
    await page.fill("#start .start-folder", folderToOpen);
    await page.click("#start .start-folder-open");
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    return { said, completes: offered.includes(folderToOpen), opened: await page.textContent("#page h1") };
  });

  const saved = async (key) => {
    const row = `.setting[data-key="${key}"]`;
    await page.waitForSelector(`${row} .setting-answer[data-ok="true"]`, { timeout: 30000 });
    const held = await rpc(page, "config.get", { key });
    return { said: await page.textContent(`${row} .setting-answer`), value: held.value, source: held.source };
  };

  await seen.step("settings_switch", async () => {
    await page.goto(`${url}/settings/appearance`);
    await page.waitForSelector('.setting[data-key="appearance.glossary"]', { timeout: 30000 });
    await page.click('.setting[data-key="appearance.glossary"] .setting-value');
    return saved("appearance.glossary");
  });

  await seen.step("settings_choice", async () => {
    await page.selectOption('.setting[data-key="appearance.page_width"] .setting-value', "wide");
    return saved("appearance.page_width");
  });

  await seen.step("settings_number", async () => {
    await page.goto(`${url}/settings/advanced`);
    const row = '.setting[data-key="developer.permission_wait"]';
    await page.waitForSelector(row, { timeout: 30000 });
    const unit = await page.textContent(`${row} .setting-unit`);
    await page.fill(`${row} .setting-value`, "512");
    await page.press(`${row} .setting-value`, "Enter");
    return { unit, ...(await saved("developer.permission_wait")) };
  });

  // Every setting of every group speaks in words: a label and a line on what it does.
  await seen.step("every_setting_has_words", async () => {
    const wordless = [];
    for (const group of ["general", "appearance", "agents", "integrations", "advanced"]) {
      await page.goto(`${url}/settings/${group}`);
      await page.waitForSelector(".settings-panel .setting", { timeout: 30000 });
      await page.screenshot({ path: join(shots, `look-settings-${group}-1400-light.png`), fullPage: true });
      wordless.push(
        ...(await page.$$eval(".setting", (rows) =>
          rows.filter((row) => row.querySelector(".setting-description") === null || row.querySelector(".setting-label").textContent === row.dataset.key).map((row) => row.dataset.key),
        )),
      );
    }
    return wordless;
  });

  await seen.step("settings_set_by_the_environment", async () => {
    await go("settings");
    const row = '.setting[data-key="server.open_browser"]';
    return {
      said: await page.textContent(`${row} .setting-source`),
      locked: await page.isDisabled(`${row} .setting-value`),
      label: await page.textContent(`${row} .setting-label`),
    };
  });

  await seen.step("review_submitted", async () => {
    await go("review");
    await page.selectOption(".review-verdict", "approve");
    await page.fill(".review-summary", "Looks right to me.");
    const since = await eventCursor(page);
    // Submitting writes the page, which is drawn anew: its answer must stay. The answer
    // is held back until that redraw, as a loaded machine may deliver it.
    let release;
    const released = new Promise((done) => (release = done));
    await page.route("**/api/rpc", async (route) => {
      if (!(route.request().postData() ?? "").includes('"review.submit_page"')) return route.fallback();
      const response = await route.fetch();
      await released;
      return route.fulfill({ response });
    });
    await page.click(".review-submit");
    await drawnAfterChange(page, since);
    release();
    await page.waitForSelector('.review[data-state="ready"] .review-submit-status[data-ok]', { timeout: 30000 });
    await page.unroute("**/api/rpc");
    const ok = await page.getAttribute(".review-submit-status", "data-ok");
    if (ok !== "true") return { ok, refused: await page.textContent(".review-submit-status") };
    const listed = await rpc(page, "comment.list", { document: reviewBook });
    return { said: (await page.textContent(".review-submit-status")).length > 0, summary_sent: JSON.stringify(listed).includes("Looks right to me.") };
  });

  // The panel stays open on a page without conversations: it only says how to start one.
  await seen.step("empty_conversations_panel", async () => {
    await go("review");
    const agents = await page.evaluate(() => document.querySelector(".agent-panel:not([hidden])") !== null);
    await page.click(".zc-toggle");
    await page.waitForSelector(".zc-panel:not([hidden])", { timeout: 30000 });
    const full = await page.$eval(".zc-panel", (panel) => Math.round(panel.getBoundingClientRect().width));
    await page.click('.nav-slot a.nav-page[data-page="index"]');
    await ready(page, "index");
    await page.waitForSelector('.zc-panel[data-empty="true"]', { timeout: 30000 });
    await drawn(page);
    const empty = await page.$eval(".zc-panel", (panel) => Math.round(panel.getBoundingClientRect().width));
    const said = await page.textContent(".zc-panel .zc-panel-none");
    await page.click(".zc-panel .zc-close");
    return { agents, narrower: empty < full, at_most_a_fifth: empty <= 1400 / 5, said };
  });

  for (const width of [1400, 900, 390]) {
    for (const scheme of ["light", "dark"]) {
      await seen.step(`look_${width}_${scheme}`, async () => {
        await page.setViewportSize({ width, height: 900 });
        await page.emulateMedia({ colorScheme: scheme });
        const found = {};
        let agents = false;
        for (const which of Object.keys(pages)) {
          await go(which);
          await page.waitForFunction((wanted) => document.documentElement.dataset.theme === wanted, scheme, { timeout: 30000 });
          await drawn(page);
          found[which] = await faults(page);
          // The review beside its open conversation, and its agents beside both.
          if (which === "review") {
            agents = await page.evaluate(() => document.querySelector(".agent-panel:not([hidden])") !== null);
            await page.click(".zc-toggle");
            await page.waitForSelector(".zc-panel:not([hidden])", { timeout: 30000 });
            await drawn(page);
            found.review_with_conversations = await faults(page);
            if (width === 1400 && scheme === "light") await page.screenshot({ path: join(shots, "look-review-conversations-1400-light.png") });
            await page.click(".zc-panel .zc-close");
          }
          if ((width === 1400 && scheme === "light") || (width === 390 && scheme === "dark")) {
            await page.screenshot({ path: join(shots, `look-${which}-${width}-${scheme}.png`) });
          }
        }
        const same = Object.values(found).every((each) => JSON.stringify(each) === JSON.stringify(found.start));
        return same ? { ...found.start, agents_shown: agents } : { ...found, agents_shown: agents };
      });
      await seen.step(`navigation_rows_${width}_${scheme}`, async () => {
        await go("reading");
        if (await page.isVisible(".nav-button")) {
          await page.click(".nav-button");
          await drawn(page);
        }
        return tallRows(page);
      });
    }
  }
} finally {
  await browser.close();
}
seen.print();
