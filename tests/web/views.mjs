// Views of pages as a reader uses them, at 1400, 900 and 390 px: a board with its
// columns, dates, conversations and agent on the cards; "N more" opening every page of
// the board beside the page; cards dragged to other columns and places; new pages made
// in a column, a group and a table; the gear's settings; a table's sort and widths;
// the filter field and the empty texts. Prints what each step saw. Usage:
//   node views.mjs <web folder> <server url> <book id> <book folder> <today> <yesterday> <screenshot folder>
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, folder, today, yesterday, shots] = process.argv.slice(2);
const seen = new Observations();
const file = (name) => (existsSync(join(folder, name)) ? readFileSync(join(folder, name), "utf8") : "");
const lines = (name) => file(name).split("\n");
const has = (name, ...wanted) => wanted.every((line) => lines(name).includes(line));
const boardView = '.view-block[data-layout="board"]';
const listView = '.view-block[data-layout="list"]';
const column = (value) => `${boardView} .view-column[data-value="${value}"]`;
// Where an element stands once it is shown: the page may be drawn again meanwhile.
const boxOf = (locator) =>
  until(async () => {
    await locator.waitFor({ state: "visible", timeout: 30000 });
    return locator.boundingBox();
  }, "the element to stand still");
const titles = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent));
// A drag begins once the card stands still: a change of width lays the page out again
// over a few frames (the top bar measures itself anew), and a drag begun on a card
// that then moves presses where the card no longer is.
const stillAt = (page, selector) =>
  page.waitForFunction(
    (selector) =>
      new Promise((answer) => {
        const where = () => JSON.stringify(document.querySelector(selector)?.getBoundingClientRect() ?? null);
        const before = where();
        requestAnimationFrame(() => requestAnimationFrame(() => answer(before !== "null" && where() === before)));
      }),
    selector,
    { timeout: 30000 },
  );
// `at`, when given, places the drop from the target's box as it stands once both are still:
// a box measured earlier may be a card's height off once the last move is drawn.
const drag = async (page, from, to, at) => {
  await stillAt(page, from);
  await stillAt(page, to);
  const options = at === undefined ? undefined : { targetPosition: at(await boxOf(page.locator(to))) };
  await page.dragAndDrop(from, to, options);
};

const browser = await launch(webFolder);
try {
  const { page } = await openAt(browser, `${url}/d/${book}/p/board`, 1400, { height: 900, colorScheme: "light" });
  await rpc(page, "comment.add", { document: book, body: "About Alpha", author: "user", page: "a" });
  await rpc(page, "session.activity", { target: "fixture", document: book, page: "b", note: "writing Beta", agent: { pane: "w1:p8" } });
  await page.waitForSelector(`${boardView} .view-threads[data-page="a"]:not([hidden])`, { timeout: 30000 });
  await page.waitForSelector(`${boardView} .view-agent[data-page="b"]:not([hidden])`, { timeout: 30000 });

  for (const width of [1400, 900, 390]) {
    await seen.step(`board_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      const result = await page.evaluate(
        ([board, today, yesterday]) => {
          const root = document.querySelector(board);
          const columns = [...root.querySelectorAll(".view-column")].map((node) => {
            const more = node.querySelector(".view-more")?.textContent;
            return {
              title: node.querySelector("h4").textContent,
              count: node.querySelector(".view-count").textContent,
              cards: [...node.querySelectorAll(".view-card .view-page")].map((card) => card.textContent),
              ...(more === undefined ? {} : { more }),
            };
          });
          const date = (id) => {
            const chip = root.querySelector(`.view-card[data-page="${id}"] .view-date`);
            const text = chip.textContent;
            const overdue = chip.dataset.overdue === "true";
            // A short date is neither "today" nor the date as the file writes it.
            return text === "today" ? { text, overdue } : { overdue, short: text !== today && text !== yesterday && text.length <= 12 };
          };
          const threads = root.querySelector('.view-card[data-page="a"] .view-threads');
          const frame = root.querySelector(".view-board");
          const inside = frame.getBoundingClientRect().right <= document.documentElement.clientWidth && getComputedStyle(frame).overflowX === "auto";
          return {
            columns,
            new_buttons: root.querySelectorAll(".view-column-head .view-new-page").length,
            dates: { a: date("a"), b: date("b"), d: date("d"), e: date("e") },
            threads: { text: threads.textContent, title: threads.title },
            agent: root.querySelector('.view-card[data-page="b"] .view-agent').textContent,
            inside,
          };
        },
        [boardView, today, yesterday],
      );
      await page.screenshot({ path: join(shots, `views-board-${width}.png`) });
      return result;
    });
  }

  await seen.step("tones", async () => {
    const colour = () => page.$eval(`${boardView} .view-card[data-page="a"] .view-date`, (chip) => getComputedStyle(chip).color);
    const light = await colour();
    await page.emulateMedia({ colorScheme: "dark" });
    // The chip's colour once the dark theme stands.
    const dark = await (
      await page.waitForFunction(
        ([selector, before]) => {
          const chip = document.querySelector(selector);
          const colour = chip === null ? "" : getComputedStyle(chip).color;
          return document.documentElement.dataset.theme === "dark" && colour.startsWith("rgb") && colour !== before ? colour : false;
        },
        [`${boardView} .view-card[data-page="a"] .view-date`, light],
        { timeout: 30000 },
      )
    ).jsonValue();
    await page.setViewportSize({ width: 1400, height: 800 });
    await page.screenshot({ path: join(shots, "views-board-1400-dark.png") });
    await page.emulateMedia({ colorScheme: "light" });
    return { light, dark };
  });

  for (const width of [1400, 900, 390]) {
    await seen.step(`more_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await page.click(`${column("📝 Todo")} .view-more`);
      await page.waitForSelector(".view-side .view-group", { timeout: 30000 });
      const result = await page.evaluate(() => {
        const side = document.querySelector(".view-side");
        const box = side.getBoundingClientRect();
        const todo = side.querySelector('.view-group[data-value="📝 Todo"]');
        const todoBox = todo.getBoundingClientRect();
        return {
          open: true,
          groups: [...side.querySelectorAll(".view-group h4")].map((node) => node.textContent),
          todo: [...todo.querySelectorAll(".view-page")].map((node) => node.textContent),
          inside: box.right <= document.documentElement.clientWidth && box.left >= 0 && todoBox.top >= 0 && todoBox.top < window.innerHeight,
        };
      });
      await page.screenshot({ path: join(shots, `views-more-${width}.png`) });
      await page.click(".view-side .view-side-close");
      await page.waitForSelector(".view-side", { state: "detached", timeout: 30000 });
      return { ...result, closed: true };
    });
  }

  await page.setViewportSize({ width: 1400, height: 900 });
  // The list beside the page follows the board: a tick in it moves the line to Done,
  // taking it back to the first option.
  await seen.step("more_follows", async () => {
    await page.click(`${column("📝 Todo")} .view-more`);
    const side = page.locator(".view-side");
    await side.locator('.view-line[data-page="c"] .view-tick').check();
    await until(() => has("c.md", "Status: ✅ Done"), "the tick written");
    await side.locator('.view-group[data-value="✅ Done"] .view-line[data-page="c"]').waitFor({ timeout: 30000 });
    await side.locator('.view-line[data-page="c"] .view-tick').uncheck();
    await until(() => has("c.md", "Status: 📝 Todo"), "the tick taken back");
    await side.locator('.view-group[data-value="📝 Todo"] .view-line[data-page="c"]').waitFor({ timeout: 30000 });
    const todo = await side.locator('.view-group[data-value="📝 Todo"] .view-page').allTextContents();
    await side.locator(".view-side-close").click();
    return { done: true, back: true, todo };
  });
  await seen.step("moved_between", async () => {
    await drag(page, `${boardView} .view-card[data-page="d"]`, `${boardView} .view-card[data-page="b"]`, () => ({ x: 20, y: 3 }));
    await until(() => has("d.md", "Status: 📝 Todo", "Rank: 15"), "Delta's status and rank");
    await page.waitForSelector(`${boardView} .view-card[data-page="d"][data-rank="15"]`, { timeout: 30000 });
    return { file: lines("d.md").filter((line) => /^(Status|Rank):/.test(line)), todo: await titles(page, `${column("📝 Todo")} .view-page`) };
  });
  await page.setViewportSize({ width: 900, height: 900 });
  await seen.step("moved_to_empty", async () => {
    await drag(page, `${boardView} .view-card[data-page="d"]`, `${column("🔨 Doing")}`);
    await until(() => has("d.md", "Status: 🔨 Doing", "Rank: 10"), "Delta's status and rank");
    await page.waitForSelector(`${column("🔨 Doing")} .view-card[data-page="d"][data-rank="10"]`, { timeout: 30000 });
    return { file: lines("d.md").filter((line) => /^(Status|Rank):/.test(line)) };
  });
  await seen.step("moved_renumbered", async () => {
    await drag(page, `${boardView} .view-card[data-page="a"]`, column(""), (box) => ({ x: 20, y: box.height - 4 }));
    await until(() => has("a.md", "Rank: 20") && has("f.md", "Rank: 10") && !lines("a.md").some((line) => line.startsWith("Status:")), "the column numbered anew");
    await page.waitForSelector(`${column("")} .view-card[data-page="a"][data-rank="20"]`, { timeout: 30000 });
    await page.waitForSelector(`${column("")} .view-card[data-page="f"][data-rank="10"]`, { timeout: 30000 });
    return {
      phi: lines("f.md").find((line) => line.startsWith("Rank:")),
      alpha: lines("a.md").filter((line) => /^(Status|Rank):/.test(line)),
      column: await titles(page, `${column("")} .view-page`),
    };
  });

  await page.setViewportSize({ width: 1400, height: 900 });
  await seen.step("new_in_column", async () => {
    await page.click(`${column("🔨 Doing")} .view-new-page`);
    await page.fill(`${column("🔨 Doing")} .view-new-title`, "Fresh");
    await page.press(`${column("🔨 Doing")} .view-new-title`, "Enter");
    await until(() => has("fresh.md", "Status: 🔨 Doing", "Rank: 20"), "the new page's status and rank");
    await page.waitForSelector(`${column("🔨 Doing")} .view-card[data-page="fresh"][data-rank="20"]`, { timeout: 30000 });
    return { file: lines("fresh.md").filter((line) => /^(# |## |Status:|Rank:)/.test(line)), shown: true };
  });
  await page.setViewportSize({ width: 900, height: 900 });
  await seen.step("new_in_group", async () => {
    const group = `${listView} .view-group[data-value="✅ Done"]`;
    await page.click(`${group} .view-new`);
    await page.fill(`${group} .view-new-title`, "Later");
    await page.press(`${group} .view-new-title`, "Enter");
    await until(() => has("later.md", "Status: ✅ Done", "Rank: 20"), "the new page's status and rank");
    await page.waitForSelector(`${group} .view-line[data-page="later"][data-rank="20"]`, { timeout: 30000 });
    return { file: lines("later.md").filter((line) => /^(# |## |Status:|Rank:)/.test(line)), shown: true };
  });
  await page.setViewportSize({ width: 390, height: 900 });
  await seen.step("moved_in_list", async () => {
    const done = page.locator(`${listView} .view-group[data-value="✅ Done"]`);
    await drag(page, `${listView} .view-line[data-page="c"]`, `${listView} .view-group[data-value="✅ Done"]`, (box) => ({ x: 20, y: box.height - 4 }));
    await until(() => has("c.md", "Status: ✅ Done", "Rank: 30"), "Gamma's status and rank");
    await done.locator('.view-line[data-page="c"][data-rank="30"]').waitFor({ timeout: 30000 });
    return { file: lines("c.md").filter((line) => /^(Status|Rank):/.test(line)), group: await done.locator(".view-page").allTextContents() };
  });
  await seen.step("new_in_table", async () => {
    await page.goto(`${url}/d/${book}/p/table`);
    await ready(page, "table");
    await page.click(".view-block .view-new");
    await page.fill(".view-block .view-new-title", "Extra");
    await page.press(".view-block .view-new-title", "Enter");
    await until(() => lines("table.md").includes("from: [a.md, d.md, e.md, extra.md]"), "the new file in the list");
    await page.waitForSelector('.view-table tr[data-page="extra"]', { timeout: 30000 });
    await page.screenshot({ path: join(shots, "views-table-390.png") });
    return { from: lines("table.md").find((line) => line.startsWith("from:")), shown: true };
  });

  await seen.step("settings", async () => {
    await page.goto(`${url}/d/${book}/p/board`);
    await ready(page, "board");
    await page.click(`${boardView} .view-gear`);
    await page.fill(`${boardView} .view-limit`, "1");
    await page.press(`${boardView} .view-limit`, "Enter");
    await until(() => lines("board.md").includes("limit: 1"), "the limit written");
    await page.waitForFunction((none) => document.querySelectorAll(`${none} .view-card`).length === 1, column(""), { timeout: 30000 });
    const more = await page.textContent(`${column("")} .view-more`);
    await page.screenshot({ path: join(shots, "views-settings-390.png") });
    await page.uncheck(`${boardView} .view-settings input[value="threads"]`);
    await until(() => lines("board.md").includes("card: [progress, agent]"), "the card's parts written");
    await page.waitForSelector(`${boardView} .view-threads`, { state: "detached", timeout: 30000 });
    await page.click(`${listView} .view-gear`);
    await page.check(`${listView} .view-settings input[aria-label="Hide done pages"]`);
    await until(() => lines("board.md").includes("hide_done: true"), "hide_done written");
    await page.waitForSelector(`${listView} .view-line[data-page="e"]`, { state: "detached", timeout: 30000 });
    return { limit: "limit: 1", more, card: "card: [progress, agent]", threads_gone: true, hide_done: "hide_done: true" };
  });

  // A page just made in a column shows there beyond the column's limit.
  await seen.step("made_beyond_limit", async () => {
    await page.click(`${column("")} .view-new`);
    await page.fill(`${column("")} .view-new-title`, "Newest");
    await page.press(`${column("")} .view-new-title`, "Enter");
    await until(() => has("newest.md", "# Newest", "Rank: 30"), "the new page");
    await page.waitForSelector(`${column("")} .view-card[data-page="newest"][data-rank="30"]`, { timeout: 30000 });
    return { cards: await titles(page, `${column("")} .view-page`), more: await page.textContent(`${column("")} .view-more`) };
  });

  await page.setViewportSize({ width: 1400, height: 900 });
  await seen.step("table_sort", async () => {
    await page.goto(`${url}/d/${book}/p/table`);
    await ready(page, "table");
    const sortLine = () => lines("table.md").find((line) => line.startsWith("sort:"));
    await page.click('.view-table th[data-column="Due"]');
    await until(() => sortLine() === "sort: Due", "the sort written");
    await page.waitForSelector('.view-table th[data-column="Due"][data-sort="ascending"]', { timeout: 30000 });
    const arrow = (await page.textContent('.view-table th[data-column="Due"]')).trim();
    const first = sortLine();
    await page.click('.view-table th[data-column="Due"]');
    await until(() => sortLine() === "sort: -Due", "the descending sort written");
    await page.waitForSelector('.view-table th[data-column="Due"][data-sort="descending"]', { timeout: 30000 });
    const second = sortLine();
    await page.click('.view-table th[data-column="Due"]');
    await until(() => sortLine() === "sort: rank", "the sort back to rank");
    await page.waitForSelector('.view-table th[data-column="Due"]:not([data-sort])', { timeout: 30000 });
    return { first, arrow, second, third: sortLine() };
  });
  await page.setViewportSize({ width: 900, height: 900 });
  await seen.step("table_widths", async () => {
    // The heads' widths once the table stands drawn.
    const widths = await (
      await page.waitForFunction(() => {
        const heads = [...document.querySelectorAll(".view-table thead th")].map((head) => Math.round(head.getBoundingClientRect().width));
        return heads.length === 3 && heads.every((width) => width > 0) ? heads : false;
      }, null, { timeout: 30000 })
    ).jsonValue();
    const box = await boxOf(page.locator('.view-table th[data-column="Title"] .view-resize'));
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 50, box.y + box.height / 2, { steps: 4 });
    await page.mouse.move(box.x + box.width / 2 + 100, box.y + box.height / 2, { steps: 4 });
    await page.mouse.up();
    const written = () => {
      const all = lines("table.md");
      const at = all.indexOf("widths:");
      return at < 0 ? [] : all.slice(at, at + 4);
    };
    // Every column's width, the dragged one 100 px wider (none narrower than 60 px).
    const expected = ["widths:", `  Title: ${widths[0] + 100}`, `  Status: ${Math.max(60, widths[1])}`, `  Due: ${Math.max(60, widths[2])}`];
    await until(() => JSON.stringify(written()) === JSON.stringify(expected), `the widths ${expected.join(" ")} written`);
    // The page drawn again from the block holds the column at that width.
    await page.waitForFunction(
      (width) => document.querySelector('.view-table[data-widths="given"] th[data-column="Title"]')?.style.width === `${width}px`,
      widths[0] + 100,
      { timeout: 30000 },
    );
    const drawn = await (
      await page.waitForFunction(() => {
        const width = document.querySelector('.view-table[data-widths="given"] th[data-column="Title"]')?.getBoundingClientRect().width ?? 0;
        return width > 0 ? width : false;
      }, null, { timeout: 30000 })
    ).jsonValue();
    // A column never narrows below 60 pixels.
    const dueGrip = await boxOf(page.locator('.view-table th[data-column="Status"] .view-resize'));
    await page.mouse.move(dueGrip.x + 3, dueGrip.y + 5);
    await page.mouse.down();
    await page.mouse.move(dueGrip.x - 400, dueGrip.y + 5, { steps: 4 });
    await page.mouse.up();
    await until(() => lines("table.md").includes("  Status: 60"), "the narrowest width written");
    await page.click(".view-block .view-gear");
    await page.check('.view-block .view-settings input[aria-label="Wrap cells"]');
    await until(() => lines("table.md").includes("wrap: true"), "wrap written");
    await page.waitForSelector('.view-table[data-wrap="true"]', { timeout: 30000 });
    const wrapped = await (
      await page.waitForFunction(() => {
        const cell = document.querySelector('.view-table[data-wrap="true"] td');
        return cell !== null && getComputedStyle(cell).whiteSpace === "normal" ? "normal" : false;
      }, null, { timeout: 30000 })
    ).jsonValue();
    await page.screenshot({ path: join(shots, "views-table-900.png") });
    // The gear gives the columns their own widths back.
    await page.click('.view-block .view-settings .view-widths-reset');
    await until(() => {
      const all = lines("table.md");
      const at = all.indexOf("widths:");
      return at >= 0 && !/^\s/.test(all[at + 1] ?? "");
    }, "the widths taken back");
    await page.waitForSelector('.view-table:not([data-widths]) th[data-column="Title"]', { timeout: 30000 });
    return { reset: true, grown: "as dragged", drawn: Math.abs(drawn - widths[0] - 100) <= 3 || { drawn, written: widths[0] + 100 }, narrowest: "  Status: 60", wrap: "wrap: true", wrapped };
  });

  await seen.step("empty_texts", async () => {
    await page.goto(`${url}/d/${book}/p/empty`);
    await ready(page, "empty");
    const views = page.locator("#page .view-block");
    await views.first().locator(".view-column").first().waitFor({ timeout: 30000 });
    const view = (await views.nth(1).locator(".view-empty").textContent()).trim();
    await views.first().locator(".view-filter").fill("zzz");
    await views.first().locator(".view-body > .view-empty").waitFor({ timeout: 30000 });
    const filter = (await views.first().locator(".view-body > .view-empty").textContent()).trim();
    await views.first().locator(".view-filter").fill("alp");
    await views.first().locator('.view-card[data-page="a"]').waitFor({ timeout: 30000 });
    const narrowed = await views.first().locator(".view-card .view-page").allTextContents();
    return { view, filter, narrowed };
  });
  await page.setViewportSize({ width: 1400, height: 900 });
  // A view of the whole book makes its pages at the book's top.
  await seen.step("new_from_book", async () => {
    await page.locator("#page .view-block").first().locator(".view-filter").fill("");
    const none = page.locator("#page .view-block").first().locator('.view-column[data-value=""]');
    await none.locator(".view-new").click();
    await none.locator(".view-new-title").fill("Top");
    await none.locator(".view-new-title").press("Enter");
    await until(() => has("top.md", "# Top", "Rank: 40"), "the new page at the book's top").catch(() => {
      throw new Error(`no page at the book's top: ${readdirSync(folder).join(" ")}; top.md: ${file("top.md")}`);
    });
    await none.locator('.view-card[data-page="top"]').waitFor({ timeout: 30000 });
    return { file: lines("top.md").filter((line) => /^(# |## |parent:|Status:|Rank:)/.test(line)), shown: true };
  });
  await seen.step("no_new_outside_the_folder", async () => {
    await page.goto(`${url}/d/${book}/p/outside`);
    await ready(page, "outside");
    await page.waitForSelector(`${boardView} .view-card`, { timeout: 30000 });
    const result = {
      cards: await titles(page, `${boardView} .view-page`),
      new: await page.locator(`${boardView} .view-new, ${boardView} .view-new-page`).count(),
      gear: await page.locator(`${boardView} .view-gear`).count(),
    };
    await page.goto(`${url}/d/${book}/p/empty`);
    await ready(page, "empty");
    return result;
  });
  // A flat list takes only the new place.
  await seen.step("moved_in_flat_list", async () => {
    const flat = page.locator("#page .view-block").nth(2);
    const before = await flat.locator(".view-page").allTextContents();
    await flat.locator('.view-line[data-page="a"]').dragTo(flat.locator('.view-line[data-page="d"]'), { targetPosition: { x: 20, y: 2 } });
    await until(() => has("a.md", "Rank: 0"), "Alpha's new rank");
    await flat.locator('.view-line[data-page="a"][data-rank="0"]').waitFor({ timeout: 30000 });
    return { before, file: lines("a.md").find((line) => line.startsWith("Rank:")), after: await flat.locator(".view-page").allTextContents() };
  });
  // A view in a message shows the pages of the message's page, and writes no block.
  await seen.step("in_a_message", async () => {
    await page.goto(`${url}/d/${book}/p/board`);
    await ready(page, "board");
    const thread = await rpc(page, "comment.add", {
      document: book,
      body: "The board:\n\n```view\nlayout: board\ngroup: Status\n```\n",
      author: "user",
      page: "board",
      open_page: true,
    });
    const block = `.zc-thread[data-thread="${thread.id}"] .zc-live-block`;
    await page.waitForSelector(".zc-toggle:not([hidden])", { timeout: 30000 });
    if (await page.locator(".zc-panel[hidden]").count()) await page.click(".zc-toggle");
    await page.click(`.zc-thread[data-thread="${thread.id}"] .zc-heading`);
    await page.waitForSelector(`${block} .view-card`, { timeout: 30000 });
    return {
      cards: (await titles(page, `${block} .view-page`)).length > 0,
      filter: await page.locator(`${block} .view-filter`).count(),
      gear: await page.locator(`${block} .view-gear`).count(),
      new: await page.locator(`${block} .view-new, ${block} .view-new-page`).count(),
    };
  });
} finally {
  await browser.close();
}
seen.print();
