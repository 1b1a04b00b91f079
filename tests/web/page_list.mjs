// The page list as a reader meets it, at 1400, 900 and 390 px: a folder's page count,
// a linked page's file and its missing file, the plan progress circle the book file
// asks for, a resource's kind, a favourite's sub pages folded under it, the Questions and
// Conversations sections with what waits for the reader, and a section
// moved up from its heading, which writes the order into config.toml and takes the key
// away once the order is the default again. Prints what each step saw. Usage:
// Then a property added to a page from the values offered, and removed again.
//   node page_list.mjs <web folder> <server url> <book id> <config file> <book folder> <screenshot folder>
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openNarrowMenu, pathOf, ready, rpc, screenshotBothThemes, traceCalls, releaseHeld, traceChannel, until } from "./browser.mjs";

const [webFolder, url, book, config, folder, shots] = process.argv.slice(2);
const seen = new Observations();
const configText = () => (existsSync(config) ? readFileSync(config, "utf8") : "");

const browser = await launch(webFolder);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await traceCalls(context);
  await traceChannel(context);
  const page = await context.newPage();
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  await rpc(page, "page.favorite", { document: book, page: "03-parent", favorite: true });
  await page.waitForSelector('.book-nav [data-favorite-row="03-parent"]', { timeout: 30000 });
  for (const width of [1400, 900, 390]) {
    await seen.step(`rows_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      if (width <= 900) await page.click(".nav-button");
      await page.waitForSelector(".book-nav .nav-file", { state: "visible", timeout: 30000 });
      const result = await page.evaluate(() => {
        const nav = document.querySelector(".book-nav");
        const text = (selector) => nav.querySelector(selector)?.textContent.trim();
        const circle = nav.querySelector('a.nav-page[data-page="index"] .nav-progress');
        const favorite = nav.querySelector('[data-favorite-row="03-parent"]').closest("details");
        const width = document.documentElement.clientWidth;
        return {
          count: nav.querySelector('.nav-folder[data-section="guide"] .nav-count')?.dataset.label,
          file: text('a.nav-page[data-page="linked"] .nav-file')?.endsWith("outside/notes.md"),
          missing: text('a.nav-page[data-page="linked"] .nav-note'),
          progress: circle === null ? null : { text: circle.textContent, ring: circle.querySelector("svg circle") !== null },
          kind: getComputedStyle(nav.querySelector('.nav-resource[data-kind="pdf"] .nav-kind'), "::before").content,
          favorite_children: favorite === null ? null : { folded: !favorite.open, pages: [...favorite.querySelectorAll("[data-favorite-child]")].map((node) => node.dataset.favoriteChild) },
          inside: [...nav.querySelectorAll(".nav-count, .nav-file, .nav-kind, .nav-progress")].every((node) => node.getBoundingClientRect().right <= width),
        };
      });
      if (width <= 900) await page.keyboard.press("Escape");
      return result;
    });
  }
  // All six sections stand in the list, Questions naming the block that waits and its
  // page, Conversations the open conversation by its title.
  const thread = await rpc(page, "comment.add", { document: book, body: "Is the intro too long?", author: "user" });
  await rpc(page, "comment.title", { target: thread.id, title: "Intro length" });
  await page.waitForFunction(() => document.querySelector(".book-nav .nav-conversation-link")?.textContent === "Intro length", null, {
    timeout: 30000,
  });
  for (const width of [1400, 900, 390]) {
    await seen.step(`sections_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      if (width <= 900) await page.click(".nav-button");
      await page.waitForSelector(".book-nav .nav-question-link", { state: "visible", timeout: 30000 });
      const result = await page.evaluate(() => {
        const nav = document.querySelector(".book-nav");
        const rows = (selector) => [...nav.querySelectorAll(selector)].map((node) => node.textContent.trim());
        const width = document.documentElement.clientWidth;
        return {
          headings: [...nav.querySelectorAll("[data-nav-section] > summary > .nav-folder, .nav-section-heading > .nav-folder")].map((node) => node.textContent),
          questions: rows(".nav-question-link"),
          conversations: rows(".nav-conversation-link"),
          inside: [...nav.querySelectorAll(".nav-question-link, .nav-conversation-link")].every((node) => {
            const box = node.getBoundingClientRect();
            return box.width > 0 && box.right <= width;
          }),
        };
      });
      await screenshotBothThemes(page, join(shots, `page_list-sections-${width}`));
      if (width <= 900) await page.keyboard.press("Escape");
      return result;
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
  const order = () => page.$$eval(".book-nav [data-nav-section]", (nodes) => [...new Set(nodes.map((node) => node.dataset.navSection))]);
  await seen.step("section_moved", async () => {
    const before = await order();
    await page.hover('.book-nav [data-nav-section="resources"] > summary');
    await page.click('.book-nav [data-moves="resources"] [aria-label="Move section up"]');
    await page.waitForFunction(() => {
      const names = [...document.querySelectorAll(".book-nav [data-nav-section]")].map((node) => node.dataset.navSection);
      return names.indexOf("resources") < names.indexOf("pages");
    }, null, { timeout: 30000 });
    await until(() => configText().includes("sections"), "the order in config.toml");
    const written = configText().split("\n").find((line) => line.startsWith("sections"));
    return { before, after: await order(), written };
  });
  await seen.step("section_back", async () => {
    await page.hover('.book-nav [data-nav-section="resources"] > summary');
    await page.click('.book-nav [data-moves="resources"] [aria-label="Move section down"]');
    await until(() => !configText().includes("sections"), "the key gone from config.toml");
    await page.waitForFunction(() => {
      const names = [...document.querySelectorAll(".book-nav [data-nav-section]")].map((node) => node.dataset.navSection);
      return names.indexOf("resources") > names.indexOf("pages");
    }, null, { timeout: 30000 });
    return { after: await order() };
  });
  const plain = () => readFileSync(`${folder}/plain.md`, "utf8");
  await seen.step("property_added", async () => {
    await page.goto(`${url}/d/${book}/p/plain`);
    await ready(page, "plain");
    await openNarrowMenu(page);
    await page.click(".page-properties .property-add");
    await page.fill(".property-new-name", "Status");
    const offered = await page.$eval(".property-new-value", (input) => [...input.list.options].map((option) => option.value));
    await page.fill(".property-new-value", offered[1]);
    await page.press(".property-new-value", "Enter");
    await page.waitForSelector('.page-properties .property[data-name="Status"] dd', { timeout: 30000 });
    const under = await page.evaluate(() => document.querySelector(".page-content > .page-properties")?.previousElementSibling?.querySelector("h1")?.textContent);
    return { offered, shown: await page.textContent('.page-properties .property[data-name="Status"] dd'), under_the_title: under, file: plain().split("\n")[1] };
  });
  await seen.step("board", async () => {
    await page.goto(`${url}/d/${book}/p/board`);
    await ready(page, "board");
    await page.waitForSelector(".view-board .view-column", { timeout: 30000 });
    const columns = await page.$$eval(".view-board .view-column", (nodes) =>
      nodes.slice(0, 4).map((column) => {
        const more = column.querySelector(".view-more")?.textContent;
        const empty = column.querySelector(".view-empty")?.textContent;
        return {
          title: column.querySelector("h4").textContent,
          count: column.querySelector(".view-count").textContent,
          ...(empty === undefined ? { cards: [...column.querySelectorAll(".view-card .view-page")].map((node) => node.textContent) } : { empty }),
          ...(more === undefined ? {} : { more }),
        };
      }),
    );
    const tones = await page.$$eval(".view-board .view-column[data-value]", (nodes) =>
      Object.fromEntries(nodes.filter((node) => ["🔨 In progress", "✅ Done", "📝 Draft"].includes(node.dataset.value)).map((node) => [node.dataset.value, node.dataset.tone])),
    );
    const owner = await page.textContent('.view-card[data-page="work/one"] .view-chip');
    const inside = [];
    // Wider than the page's column, the board shows that it goes on past its edge, and
    // once scrolled to its end, that it goes back.
    const cue = [];
    for (const width of [1400, 900, 390]) {
      await page.setViewportSize({ width, height: 800 });
      inside.push(await page.$eval(".view-board", (node) => node.getBoundingClientRect().right <= document.documentElement.clientWidth && getComputedStyle(node).overflowX === "auto"));
      const faded = () =>
        page.$eval(".view-board", (node) => ({
          wider: node.scrollWidth > node.clientWidth,
          more: node.dataset.more ?? null,
          faded: getComputedStyle(node).maskImage !== "none",
        }));
      await page.$eval(".view-board", (node) => node.scrollTo({ left: 0 }));
      await page.waitForFunction(() => document.querySelector(".view-board")?.dataset.more === "right", null, { timeout: 30000 });
      await page.locator(".view-board").scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `page_list-board-${width}.png`) });
      const start = await faded();
      await page.$eval(".view-board", (node) => node.scrollTo({ left: node.scrollWidth }));
      await page.waitForFunction(() => document.querySelector(".view-board")?.dataset.more === "left", null, { timeout: 30000 });
      cue.push({ start, end: await faded() });
    }
    await page.setViewportSize({ width: 1400, height: 900 });
    // "N more" opens every page of the board as a list beside the page.
    await page.click('.view-column[data-value="🔨 In progress"] .view-more');
    await page.waitForSelector(".view-side .view-group", { timeout: 30000 });
    const afterMore = await page.$$eval('.view-side .view-group[data-value="🔨 In progress"] .view-page', (nodes) => nodes.map((node) => node.textContent));
    await page.click(".view-side .view-side-close");
    await page.goto(`${url}/d/${book}/p/plain`);
    await ready(page, "plain");
    return { columns, tones, owner, after_more: afterMore, inside, cue };
  });
  await seen.step("property_removed", async () => {
    await page.waitForSelector('.page-properties .property[data-name="Status"] dd', { timeout: 30000 });
    await page.hover('.page-properties .property[data-name="Status"] dd');
    await page.click('.page-properties .property[data-name="Status"] .property-remove');
    await page.waitForSelector('.page-properties .property[data-name="Status"]', { state: "detached", timeout: 30000 });
    return { file: plain() };
  });
  await seen.step("lists", async () => {
    await page.goto(`${url}/d/${book}/p/lists`);
    await ready(page, "lists");
    const views = page.locator("#page .view-block");
    await views.first().waitFor({ timeout: 30000 });
    const grouped = views.nth(0);
    const groups = await grouped.locator(".view-group h4").allTextContents();
    const ticked = await grouped.locator(".view-line:has(.view-tick:checked)").evaluateAll((nodes) => nodes.map((node) => node.dataset.page));
    const hiddenDone = await views.nth(1).locator(".view-line").evaluateAll((nodes) => nodes.map((node) => node.dataset.page).sort());
    const heads = await views.nth(2).locator("th").allTextContents();
    await grouped.locator('.view-line[data-page="work/two"] .view-tick').check();
    await until(() => readFileSync(`${folder}/work/two.md`, "utf8").includes("Done"), "the tick written");
    const tickedFile = readFileSync(`${folder}/work/two.md`, "utf8").split("\n")[1];
    return { groups, ticked, hidden_done: hiddenDone, heads, ticked_file: tickedFile };
  });
  // What the page had refused since it opened: every fetch but the methods' calls, which
  // are told by refusedCalls.
  const refusedFiles = [];
  page.on("response", (response) => {
    if (response.status() >= 400 && !response.url().endsWith("/api/rpc")) refusedFiles.push(`${response.status()} ${response.url()}`);
  });
  // The calls the server refused in the current page, but one that asked for a page in
  // the moment between its file's move and the page hearing of it: the server moves the
  // files before it tells, so a refresh may ask then, and the page cannot know yet. A
  // page asked for once the page heard it went away is counted.
  const refusedCalls = () =>
    page.evaluate(() => {
      const heardGone = (key) =>
        window.zenipHeard.find(
          (event) => (event.kind === "page_archived" && event.page === key) || (event.kind === "page_renamed" && event.previous === key),
        )?.at;
      return window.zenipCalls
        .filter((call) => call.status >= 400)
        .filter((call) => !(call.method === "page.get" && call.at < (heardGone(call.params.page) ?? -Infinity)))
        .map((call) => `${call.status} ${call.method} ${JSON.stringify(call.params).slice(0, 120)}`);
    });
  // What the page says of `key` once it has said the page went to the archive. The change
  // of its file on disk and the word that it went to the archive come in either order:
  // heard first, the change alone tells the page only that the book has no such page,
  // until the word comes. A page that never says it went is read as it stands at the end.
  const saidArchived = async (key) => {
    await page
      .waitForFunction(
        (key) => document.querySelector(`#page[data-page="${key}"] .failure`)?.textContent === `${key} went to the archive`,
        key,
        { timeout: 30000 },
      )
      .catch(() => undefined);
    return page.textContent("#page .failure");
  };
  // A page renamed and archived while it is shown is never asked for by its old key.
  await seen.step("no_old_keys_asked", async () => {
    await page.goto(`${url}/d/${book}/p/task`);
    await ready(page, "task");
    await rpc(page, "page.rename_file", { document: book, page: "task", name: "chore" });
    await page.waitForURL("**/p/chore", { timeout: 30000 });
    await ready(page, "chore");
    await rpc(page, "page.archive", { document: book, page: "chore" });
    const shown = await saidArchived("chore");
    return { refused: [...refusedFiles, ...(await refusedCalls())], shown };
  });
  // A refresh for an earlier change whose outline, read before the shown page went to
  // the archive, comes after the page heard of the archive and said so: what the page
  // heard holds over the older outline, so the page is not asked for and the note stays.
  // At each width, with a page of its own to archive.
  let favorite = false;
  for (const width of [1400, 900, 390]) {
    await seen.step(`older_outline_not_acted_on_${width}`, async () => {
      const errand = `errand-${width}`;
      await page.setViewportSize({ width, height: 800 });
      await page.goto(`${url}/d/${book}/p/${errand}`);
      await ready(page, errand);
      const from = await page.evaluate(() => window.zenipCalls.length);
      await page.evaluate(() => (window.zenipHold = "document.get"));
      favorite = !favorite;
      await rpc(page, "page.favorite", { document: book, page: "plain", favorite });
      await page.waitForFunction((before) => window.zenipCalls.slice(before).some((call) => call.method === "document.get"), from, {
        timeout: 30000,
      });
      await page.evaluate(() => (window.zenipHold = undefined));
      await rpc(page, "page.archive", { document: book, page: errand });
      const said = await saidArchived(errand);
      await releaseHeld(page, "document.get");
      await page.waitForFunction(() => window.zenipDelivered === "document.get", null, { timeout: 30000 });
      // Whatever the older answer set going has been answered.
      await page.waitForFunction(() => window.zenipOnTheWay === 0, null, { timeout: 30000 });
      await page.screenshot({ path: join(shots, `page_list-archived-${width}.png`) });
      // Found and measured in one go: the page may draw the note anew meanwhile (a later
      // word of the same change), and a note found before that measures as one detached.
      const note = await page.evaluate(() => {
        const node = document.querySelector("#page .failure");
        if (node === null) return "no note";
        const box = node.getBoundingClientRect();
        const width = document.documentElement.clientWidth;
        // Where it stood, when outside: the next failure says why.
        return (box.width > 0 && box.left >= 0 && box.right <= width) || { left: box.left, right: box.right, width, scrollX: window.scrollX };
      });
      return { said, refused: [...refusedFiles, ...(await refusedCalls())], shown: await page.textContent("#page .failure"), note_inside: note };
    });
  }
  // The change on disk heard before the word that the page went to the archive (held
  // back until the page has said the book has no such page): the word still tells.
  await seen.step("told_of_the_archive_after_the_change", async () => {
    const errand = "errand-late";
    const late = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const shown = await late.newPage();
    let holding = true;
    const held = [];
    await shown.routeWebSocket(/\/api\/ws$/, (socket) => {
      const server = socket.connectToServer();
      server.onMessage((message) => {
        if (holding && String(message).includes('"page_archived"')) held.push(() => socket.send(message));
        else socket.send(message);
      });
      socket.onMessage((message) => server.send(message));
    });
    await shown.goto(`${url}/d/${book}/p/${errand}`);
    await ready(shown, errand);
    await shown.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected", null, { timeout: 30000 });
    await rpc(shown, "page.archive", { document: book, page: errand });
    await shown.waitForSelector(`#page[data-state="failed"][data-page="${errand}"]`, { timeout: 30000 });
    const before = await shown.textContent("#page .failure");
    await until(() => held.length > 0, "the word of the archive");
    const told = held.length;
    holding = false;
    for (const send of held.splice(0)) send();
    const said = await shown
      .waitForFunction(
        (key) => document.querySelector(`#page[data-page="${key}"] .failure`)?.textContent === `${key} went to the archive`,
        errand,
        { timeout: 30000 },
      )
      .then(() => shown.textContent("#page .failure"))
      .catch(() => shown.textContent("#page .failure"));
    await late.close();
    return { before, told, said };
  });
  await page.setViewportSize({ width: 1400, height: 900 });
} finally {
  await browser.close();
}
seen.print();
