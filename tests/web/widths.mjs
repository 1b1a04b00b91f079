// Every screen at 1400, 900 and 390 px in light and dark: the reading page of a long
// book, a page with a diagram and code, the open conversations panel, a questions form,
// a permission card, a review with deleted lines, the drawer, the settings and the
// start page. On each: no floating box over the text column, nothing wider than the
// window, every control of the page menu inside it, no control with the browser's own
// look, nothing over the session row's steps, the top bar's badges whole inside the
// window, no block's "+" touching the window's edge or the text, no box floating over a
// button, a link, an entry of "On this page" or the panel's headings, the panel's
// heading and Send in view; then what single screens must show (the panel at 900 px, a thread's title, the
// review's diff, the drawer, the settings' tabs, the start page's sessions, the steps on
// selected words, the book's steps, dates, search, the floating conversation, "Pages"
// and the page's contents at hand mid-page, a wide diagram's sign that it scrolls). A screenshot of every screen at
// every width and scheme. Prints what each step saw. Usage:
//   node widths.mjs <web folder> <server url> <book id> <review book> <review page> <zenip binary> <home> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, layoutFaults, launch, ready, waitingPermissionRequest } from "./browser.mjs";

const [webFolder, url, book, reviewBook, reviewPage, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();

const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
// Whether the button `selector` shows its sign: drawn in the text's colour (gradients),
// with a size, inside the button's box.
const signOf = (page, selector) =>
  page.evaluate((wanted) => {
    const button = document.querySelector(wanted);
    if (button === null) return "no button";
    const sign = getComputedStyle(button, "::before");
    const width = parseFloat(sign.width);
    const height = parseFloat(sign.height);
    const box = button.getBoundingClientRect();
    const fits = width > 0 && height > 0 && width <= box.width && height <= box.height;
    return sign.backgroundImage.includes("gradient(") && fits ? "drawn" : "none";
  }, selector);

// The attached agent asks to run a command; its hook waits for the human's answer
// until the script ends.
const request = waitingPermissionRequest(zenip, home);

const conversation = async (page) => {
  await page.waitForSelector('.zc-panel:not([hidden]) .zc-thread[data-messages="3"] .zc-markdown table', { timeout: 30000 });
  await page.waitForSelector(".zc-panel .zc-thread .zp-request", { timeout: 30000 });
};
const screens = {
  reading: { path: `/d/${book}/p/chapter-4/page-5`, wait: (page) => ready(page, "chapter-4/page-5") },
  figures: {
    path: `/d/${book}/p/figures`,
    wait: async (page) => {
      await ready(page, "figures");
      await page.waitForSelector('.diagram[data-state="drawn"] svg', { timeout: 30000 });
      await page.waitForSelector('pre.code-block code[data-highlighted="yes"]', { timeout: 30000 });
    },
  },
  conversation: { path: `/d/${book}/c/c1`, wait: conversation },
  questions: { path: `/d/${book}/p/plan`, wait: (page) => page.waitForSelector(".zq-block .zq-send", { timeout: 30000 }) },
  // The card in the waiting list: in the margin on a wide window, else opened from its
  // badge in the top bar.
  permission: {
    path: `/d/${book}/p/index`,
    wait: async (page) => {
      await ready(page, "index");
      await page.waitForSelector("#waiting-for-you:not([hidden])", { timeout: 30000 });
      if ((await page.getAttribute("#waiting-for-you", "data-folded")) !== null) await page.click("#waiting-for-you .float-badge");
      await page.waitForSelector("#waiting-for-you .zp-request .zp-option", { timeout: 30000 });
    },
  },
  review: {
    path: `/d/${reviewBook}/p/${reviewPage}`,
    wait: (page) => page.waitForSelector('.review[data-state="ready"] .review-row-del', { timeout: 30000 }),
  },
  drawer: {
    path: `/d/${book}/p/chapter-4/page-5`,
    wait: async (page) => {
      await ready(page, "chapter-4/page-5");
      await page.click(".nav-button");
      await page.waitForSelector('.book-screen[data-drawer="open"] .nav-drawer-head', { timeout: 30000 });
    },
  },
  settings: { path: "/settings/general", wait: (page) => page.waitForSelector(".settings-panel .setting", { timeout: 30000 }) },
  start: { path: "/", wait: (page) => page.waitForSelector("#start .start-where", { timeout: 30000 }) },
};

// What the window shows wrong: floating boxes (the dock's, the steps on a selection)
// over the text column, nodes past the window's edges outside a box that scrolls,
// controls of the page menu outside the window, controls with the browser's own look
// (a native check box, radio button or list; a button or field the style sheets leave
// as the browser draws it).
const faults = (page) =>
  page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const name = (node) => `${node.tagName.toLowerCase()}${node.id ? `#${node.id}` : ""}.${[...node.classList].join(".")}`;
    const visible = (node) => {
      const box = node.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      for (let up = node; up !== null; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.display === "none" || style.visibility === "hidden" || style.opacity === "0") return false;
      }
      return true;
    };
    const meets = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
    const column = document.querySelector("#page article.page, .settings-panel, .home");
    // A box the reader opened from its badge in the top bar is a menu over the page,
    // as menus are, until Escape or a click elsewhere; the folded badges are checked.
    const floating = [...document.querySelectorAll(".float-dock > *, .selection-bar")]
      .filter((node) => !node.matches('.float-dock[data-place="bar"] > :not([data-folded]):not(.zc-toggle)'))
      .filter(visible);
    // Where the drawer or the conversations sheet takes the window, the text is behind it.
    const sheet = [...document.querySelectorAll(".zc-panel:not([hidden])")].some((panel) => panel.getBoundingClientRect().width >= width - 1);
    const drawerOpen = document.querySelector('.book-screen[data-drawer="open"]') !== null;
    const over =
      column === null || sheet || drawerOpen
        ? []
        : floating.filter((node) => meets(node.getBoundingClientRect(), column.getBoundingClientRect())).map(name);
    const wide = [...document.querySelectorAll("body *")].filter((node) => {
      const box = node.getBoundingClientRect();
      if (box.width === 0 || (box.right <= width + 1 && box.left >= -1)) return false;
      for (let up = node.parentElement; up !== null; up = up.parentElement) {
        const overflow = getComputedStyle(up).overflowX;
        const outer = up.getBoundingClientRect();
        if ((overflow === "auto" || overflow === "scroll" || overflow === "hidden") && outer.right <= width + 1 && outer.left >= -1) return false;
      }
      return visible(node);
    });
    const menu = [...document.querySelectorAll(".page-menu button")].filter(visible).filter((node) => {
      const box = node.getBoundingClientRect();
      return box.left < -1 || box.right > width + 1;
    });
    // The browser's own drawing, read off a bare control of the same kind.
    const bare = (node) => {
      const copy = document.createElement(node.tagName);
      if (node.type) copy.type = node.type;
      document.body.append(copy);
      const style = getComputedStyle(copy);
      const look = [style.backgroundColor, style.borderTopColor, style.borderTopStyle, style.borderTopLeftRadius].join();
      copy.remove();
      return look;
    };
    const native = [...document.querySelectorAll("button, input:not([type=hidden]), select, textarea")].filter(visible).filter((node) => {
      const style = getComputedStyle(node);
      if (style.appearance === "none") return false;
      if (node.matches("select, input[type=checkbox], input[type=radio], input[type=range]")) return true;
      return [style.backgroundColor, style.borderTopColor, style.borderTopStyle, style.borderTopLeftRadius].join() === bare(node);
    });
    return {
      floating_over_the_text: over,
      wider_than_the_window: wide.slice(0, 3).map(name),
      menu_outside_the_window: menu.map((node) => node.textContent),
      with_the_browsers_look: native.slice(0, 3).map(name),
    };
  });

const browser = await launch(webFolder);
try {
  mkdirSync(shots, { recursive: true });
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, colorScheme: "light" });
  const page = await context.newPage();
  const show = async (which) => {
    await page.goto(`${url}${screens[which].path}`);
    await screens[which].wait(page);
    await drawn(page);
  };
  const scheme = async (wanted) => {
    await page.emulateMedia({ colorScheme: wanted });
    await page.waitForFunction((theme) => document.documentElement.dataset.theme === theme, wanted, { timeout: 30000 });
    // The controls ease into the new colours: the picture waits until they are there.
    await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => undefined))));
    await drawn(page);
  };

  // Each screen is shown once a width and looked at in both schemes.
  for (const width of [1400, 900, 390]) {
    await page.setViewportSize({ width, height: 900 });
    for (const which of Object.keys(screens)) {
      if (which === "drawer" && width === 1400) continue;
      await page.emulateMedia({ colorScheme: "light" });
      let shown;
      try {
        await show(which);
        shown = true;
      } catch (error) {
        shown = error;
      }
      for (const colours of ["light", "dark"]) {
        await seen.step(`${which}_${width}_${colours}`, async () => {
          if (shown !== true) throw shown;
          await scheme(colours);
          await page.screenshot({ path: join(shots, `widths-${which}-${width}-${colours}.png`) });
          return { ...(await faults(page)), ...(await layoutFaults(page)) };
        });
      }
    }
  }
  await page.emulateMedia({ colorScheme: "light" });

  // A long title: cut at its end only, with an ellipsis; its Markdown drawn. The
  // message's table breaks no word inside it.
  const title = (withTable) =>
    page.evaluate((table) => {
      const name = document.querySelector(".zc-panel .zc-heading .zc-name");
      const heading = name.closest(".zc-heading").getBoundingClientRect();
      const box = name.getBoundingClientRect();
      const broken = [];
      for (const cell of table ? document.querySelectorAll(".zc-panel .zc-markdown td, .zc-panel .zc-markdown th") : []) {
        const text = cell.firstChild;
        if (text === null || text.nodeType !== Node.TEXT_NODE) continue;
        for (const found of text.textContent.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(text, found.index);
          range.setEnd(text, found.index + found[0].length);
          if (new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size > 1) broken.push(found[0]);
        }
      }
      const seenHere = {
        cut_at_the_start: box.left < heading.left - 1 || name.scrollLeft > 0,
        cut_with_an_ellipsis: name.scrollWidth > name.clientWidth && getComputedStyle(name).textOverflow === "ellipsis",
      };
      if (!table) return seenHere;
      return {
        ...seenHere,
        markdown: name.querySelector("em")?.tagName.toLowerCase() ?? null,
        raw_asterisks: name.textContent.includes("*"),
        table_words_broken: broken,
      };
    }, withTable);

  await seen.step("thread_title", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await show("conversation");
    return title(true);
  });

  // Suggested answers look like answers, not like the thread's Title and Resolve.
  await seen.step("answers_apart_from_the_tools", async () => {
    await page.waitForSelector(".zc-panel .zc-suggestion", { timeout: 30000 });
    return page.evaluate(() => {
      const look = (node) => {
        const style = getComputedStyle(node);
        return [style.backgroundColor, style.borderTopColor, style.borderTopLeftRadius, style.color].join();
      };
      const tools = [...document.querySelectorAll(".zc-panel .zc-tools button")].map(look);
      const answers = [...document.querySelectorAll(".zc-panel .zc-suggestion")];
      return { suggestions: answers.length, like_the_tools: answers.some((node) => tools.includes(look(node))) };
    });
  });

  await seen.step("questions_steps", async () => {
    await show("questions");
    return page.evaluate(() => {
      const send = document.querySelector(".zq-send");
      const aside = document.querySelector(".zq-aside");
      const colour = (node) => getComputedStyle(node).backgroundColor;
      return {
        send_is_the_main_step: send.classList.contains("ui-primary"),
        aside_looks_other: colour(send) !== colour(aside),
        apart: aside.getBoundingClientRect().left - send.getBoundingClientRect().right >= 8,
      };
    });
  });

  await seen.step("panel_at_900", async () => {
    await page.setViewportSize({ width: 900, height: 900 });
    await show("conversation");
    const found = await page.evaluate(() => {
      const parts = [".nav-button", ".page-menu", "#page article.page .page-content", ".zc-panel", ".top-bar"]
        .map((selector) => [selector, document.querySelector(selector)])
        .filter(([, node]) => node !== null);
      const overlapping = [];
      for (let a = 0; a < parts.length; a++) {
        for (let b = a + 1; b < parts.length; b++) {
          // The "Pages" button stands in the top bar: a part inside another is no overlap.
          if (parts[a][1].contains(parts[b][1]) || parts[b][1].contains(parts[a][1])) continue;
          const one = parts[a][1].getBoundingClientRect();
          const other = parts[b][1].getBoundingClientRect();
          if (Math.min(one.right, other.right) - Math.max(one.left, other.left) > 1 && Math.min(one.bottom, other.bottom) - Math.max(one.top, other.top) > 1) {
            overlapping.push(`${parts[a][0]} × ${parts[b][0]}`);
          }
        }
      }
      const button = document.querySelector(".nav-button").getBoundingClientRect();
      return {
        overlapping,
        text_column_at_least_320: document.querySelector("#page article.page .page-content").getBoundingClientRect().width >= 320,
        pages_button_one_line: button.height < 48 && button.width < 200,
      };
    });
    // Just above 900 px the navigation is a column again: the panel gives up width.
    await page.setViewportSize({ width: 1000, height: 900 });
    await drawn(page);
    const at1000 = await page.$eval("#page article.page .page-content", (node) => node.getBoundingClientRect().width >= 320);
    return { ...found, text_column_at_1000_at_least_320: at1000 };
  });

  // The conversation floating over the page: the dock's boxes stand nowhere over the
  // page's steps or the session's, nor over the panel's heading.
  for (const width of [1400, 900, 390]) {
    await seen.step(`floating_conversation_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await show("conversation");
      await page.click('.zc-view-choice[data-view="floating"]');
      await page.waitForSelector('.zc-panel[data-view="floating"]', { timeout: 30000 });
      await drawn(page);
      await page.screenshot({ path: join(shots, `widths-floating-${width}.png`) });
      const found = await layoutFaults(page);
      await page.click('.zc-view-choice[data-view="sidebar"]');
      await page.waitForSelector('.zc-panel[data-view="sidebar"]', { timeout: 30000 });
      return found;
    });
  }

  // Mid-page on a narrow window the page list's button stands in the top bar, which
  // stays: pressed there, it opens the page list and the page stays where it was.
  for (const width of [900, 390]) {
    await seen.step(`pages_at_hand_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await show("reading");
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
      await drawn(page);
      const found = await page.evaluate(() => {
        const button = document.querySelector(".nav-button");
        const bar = document.querySelector(".top-bar").getBoundingClientRect();
        const box = button.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return {
          mid_page: window.scrollY > 2000,
          words: button.textContent,
          in_the_top_bar: box.width > 0 && box.top >= bar.top - 0.5 && box.bottom <= bar.bottom + 0.5 && box.left >= 0 && box.right <= window.innerWidth,
          pressed_there: button.contains(hit),
        };
      });
      const before = await page.evaluate(() => window.scrollY);
      await page.click(".nav-button");
      await page.waitForSelector('.book-screen[data-drawer="open"] .nav-slot a[aria-current="page"]', { timeout: 30000 });
      const kept = await page.evaluate((was) => Math.abs(window.scrollY - was) < 2, before);
      await page.click(".nav-close");
      await page.waitForFunction(() => document.querySelector(".book-screen").dataset.drawer === undefined, null, { timeout: 30000 });
      return { ...found, sign: await signOf(page, ".nav-button"), opens_the_page_list: true, place_kept: kept };
    });
  }

  // Mid-page at every width the page's contents are at hand: beside the text where the
  // window has room for them, else behind "On this page" in the top bar. A heading
  // chosen there comes to the top of the window, under the bar, and a list opened from
  // the bar closes.
  for (const width of [1400, 1000, 900, 390]) {
    await seen.step(`contents_at_hand_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await show("reading");
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 2));
      await drawn(page);
      const inColumn = await page.isVisible(".toc-slot .page-toc a");
      if (!inColumn) {
        await page.click(".contents-button");
        await page.waitForSelector(".toc-slot .page-toc a", { state: "visible", timeout: 30000 });
      }
      const entries = await page.$$eval(".toc-slot .page-toc a", (links) => links.length);
      await page.click('.toc-slot .page-toc a:text-is("Section 33")');
      await page.waitForFunction(() => {
        const heading = document.getElementById("section-33");
        const bar = document.querySelector(".top-bar").getBoundingClientRect();
        return heading !== null && Math.abs(heading.getBoundingClientRect().top - bar.bottom - 16) < 4;
      }, null, { timeout: 30000 });
      await drawn(page);
      const after = (await page.isVisible(".toc-slot .page-toc a")) ? "shown" : "closed";
      return { where: inColumn ? "beside the text" : "from the top bar", entries, chosen_heading_on_top: true, after_the_choice: after };
    });
  }

  // A diagram wider than the column is cut at the frame's edge: that edge says that it
  // goes on; scrolled to its end, the other edge does; a diagram that fits says nothing.
  await seen.step("wide_diagram_1400", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await show("figures");
    await page.waitForSelector('.diagram[data-state="drawn"] svg >> nth=1', { timeout: 30000 });
    await drawn(page);
    const signs = () =>
      page.$$eval(".diagram .diagram-viewport", (viewports) =>
        viewports.map((viewport) => {
          const scroller = viewport.parentElement;
          const shown = (which) => {
            const style = getComputedStyle(scroller, which);
            return style.content !== "none" && style.display !== "none" && style.backgroundImage !== "none";
          };
          return { cut: viewport.scrollWidth > viewport.clientWidth + 1, left: shown("::before"), right: shown("::after") };
        }),
      );
    const first = await signs();
    await page.$$eval(".diagram .diagram-viewport", (viewports) => viewports.forEach((viewport) => viewport.scrollTo({ left: viewport.scrollWidth })));
    await page.waitForFunction(() => [...document.querySelectorAll(".diagram-scroller")].every((node) => node.dataset.more !== "right"), null, { timeout: 30000 });
    await drawn(page);
    return { at_first: first, at_the_end: await signs() };
  });

  await seen.step("thread_title_390", async () => {
    await page.setViewportSize({ width: 390, height: 900 });
    await show("conversation");
    return title(false);
  });

  await seen.step("review_diff", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await show("review");
    await page.click(".review-commits > summary");
    await page.waitForSelector('.review-file[data-path="notes.md"] .review-text [class^="hljs-"]', { timeout: 30000 });
    return page.evaluate(() => {
      const deleted = [...document.querySelectorAll(".review-row-del")];
      return {
        deleted_rows: deleted.length,
        // The row's cells: the old number, the new number, the mark, the text.
        deleted_with_a_new_number: deleted.filter((row) => row.children[1].textContent !== "" || row.children[0].textContent === "").map((row) => row.textContent),
        statuses: [...document.querySelectorAll(".review-status")].map((node) => node.textContent).sort(),
        coloured: true,
        commits: [...document.querySelectorAll(".review-commits .review-commit-subject")].map((node) => node.textContent),
      };
    });
  });

  await seen.step("drawer_390", async () => {
    await page.setViewportSize({ width: 390, height: 900 });
    await show("drawer");
    const found = await page.evaluate(() => {
      const veil = document.querySelector(".nav-veil").getBoundingClientRect();
      const drawer = document.querySelector(".nav-slot").getBoundingClientRect();
      const meets = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
      const boxes = [...document.querySelectorAll(".float-dock > :not([hidden])")].filter((node) => meets(node.getBoundingClientRect(), drawer));
      return {
        boxes_over_the_drawer: boxes.map((node) => node.className),
        veil: veil.width >= document.documentElement.clientWidth - 1 && getComputedStyle(document.querySelector(".nav-veil")).backgroundColor !== "rgba(0, 0, 0, 0)",
        title: document.querySelector(".nav-drawer-title").textContent,
        close: document.querySelector(".nav-close").getBoundingClientRect().right <= document.documentElement.clientWidth,
      };
    });
    await page.click(".nav-close");
    await page.waitForFunction(() => document.querySelector(".book-screen").dataset.drawer === undefined, null, { timeout: 30000 });
    return { ...found, closed_by_the_close_button: true };
  });

  await seen.step("settings_tabs_390", async () => {
    await show("settings");
    return page.$$eval(".settings-tabs a, .settings-tabs button", (tabs) => ({
      tabs: tabs.length,
      outside_the_window: tabs.filter((tab) => tab.getBoundingClientRect().right > document.documentElement.clientWidth + 1 || tab.getBoundingClientRect().left < 0).map((tab) => tab.textContent),
    }));
  });

  await seen.step("start_900", async () => {
    await page.setViewportSize({ width: 900, height: 900 });
    await show("start");
    await page.waitForSelector(".home-sessions .home-session", { timeout: 30000 });
    return { sessions_in_view: await page.$eval(".home-sessions .home-session", (node) => node.getBoundingClientRect().top < window.innerHeight - 40) };
  });

  // Selected words offer both steps in one bar; after Comment it goes.
  await seen.step("selection_steps", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await show("reading");
    // The reader selects the paragraph's first words (a press on a word of a link
    // would follow it) and lets the button go.
    await page.evaluate(() => {
      const words = document.querySelectorAll("#page article.page .page-content p")[1].firstChild;
      const range = document.createRange();
      range.setStart(words, 4);
      range.setEnd(words, 11);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      words.parentElement.dispatchEvent(new MouseEvent("mouseup", { bubbles: true }));
    });
    await page.waitForSelector(".selection-bar .subpage-step", { timeout: 30000 });
    await page.waitForSelector(".selection-bar .zc-comment-selection:not([hidden])", { timeout: 30000 });
    const bars = await page.$$eval(".selection-bar, .subpage-step, .zc-comment-selection", (nodes) =>
      new Set(nodes.filter((node) => node.getBoundingClientRect().width > 0).map((node) => node.closest(".selection-bar"))).size,
    );
    const steps = await page.$$eval(".selection-bar button:not([hidden])", (nodes) =>
      nodes.sort((a, b) => a.getBoundingClientRect().left - b.getBoundingClientRect().left).map((node) => node.textContent),
    );
    await page.click(".selection-bar .zc-comment-selection");
    await page.waitForSelector(".zc-new-thread textarea", { timeout: 30000 });
    await drawn(page);
    const after = await page.$$eval(".selection-bar button", (nodes) => nodes.filter((node) => node.getBoundingClientRect().width > 0).length);
    return { bars, steps, after_comment: after };
  });

  await seen.step("book_steps", async () => {
    await show("reading");
    return page.evaluate(() => {
      const add = document.querySelector(".book-nav > [data-add-book]");
      const folder = document.querySelector(".book-nav > [data-new-folder]");
      const label = (node) => getComputedStyle(node, "::before").content.replace(/^"|"$/g, "");
      return {
        apart: folder.getBoundingClientRect().left - add.getBoundingClientRect().right >= 4 && getComputedStyle(add).borderTopStyle !== "none",
        labels: [label(add), label(folder)],
      };
    });
  });

  await seen.step("search_in_the_top_bar", async () => {
    const shown = [];
    const signs = [];
    for (const width of [1400, 900, 390]) {
      await page.setViewportSize({ width, height: 900 });
      await drawn(page);
      shown.push(await page.isVisible("#top-search"));
      signs.push(await signOf(page, "#top-search"));
    }
    // The phone's "Menu" beside "Pages" has its sign too.
    const menu = await signOf(page, ".narrow-menu-button");
    await page.click("#top-search");
    await page.waitForSelector(".search-palette:not([hidden]) input", { timeout: 30000 });
    const opens = await page.evaluate(() => document.activeElement?.closest(".search-palette") !== null);
    await page.keyboard.press("Escape");
    return { shown, signs, menu_sign: menu, opens_the_search: opens };
  });

  await seen.step("dates_in_the_readers_language", async () => {
    const german = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "de-DE" });
    try {
      const other = await german.newPage();
      await other.goto(`${url}${screens.conversation.path}`);
      await conversation(other);
      const stamp = await other.textContent(".zc-panel .zc-message header");
      return { german: /\d{1,2}\.\d{1,2}\.\d{4}|\d{1,2}\. \S+ \d{4}/.test(stamp), us_form: /AM|PM|\d{1,2}\/\d{1,2}\/\d{4}/.test(stamp) };
    } finally {
      await german.close();
    }
  });
} finally {
  await browser.close();
  await request.end();
}
seen.print();
