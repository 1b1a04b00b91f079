// Reads the fixture book in a browser against a running zenip server and prints what
// each step saw. Usage:
//   node reading.mjs <web folder> <server url> <book id> <diagram id> <book folder>
//                    <screenshot folder> <zenip binary> <home>
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync, openSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, pathOf, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, diagram, bookFolder, shots, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const heading = (page) => page.textContent("#page article h1");
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent.trim()));

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, colorScheme: "light" });
  const page = await context.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  // The frames of the page's latest connection to the channel, both ways, in order.
  const frames = [];
  page.on("websocket", (socket) => {
    frames.length = 0;
    socket.on("framereceived", (frame) => frames.push(["in", JSON.parse(String(frame.payload)).type]));
    socket.on("framesent", (frame) => frames.push(["out", JSON.parse(String(frame.payload)).type]));
  });

  await seen.step("session_listed", async () => {
    await page.goto(`${url}/`);
    await page.waitForSelector('.home-session h2 a:text("fixture")', { timeout: 30000 });
    return {
      sessions: await texts(page, ".home-session h2 a"),
      documents: await texts(page, '.home-session:has(h2 a:text("fixture")) .home-document a'),
    };
  });

  await seen.step("session_page", async () => {
    await page.click('.home-session h2 a:text("fixture")');
    await ready(page, "index");
    return {
      path: pathOf(page).replace(/[^/]+$/, "<id>"),
      tabs: await texts(page, ".tab-bar .tab"),
      active: await page.textContent('.tab[aria-selected="true"]'),
    };
  });
  await page.goto(`${url}/`);
  await page.waitForSelector(`.home-document a[data-document="${book}"]`);

  await seen.step("channel_opening", async () => {
    await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");
    const before = frames.length;
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await until(() => frames.length > before, "the presence sent on blur");
    return { first: frames[0], second: frames[1], on_blur: frames[before] };
  });

  await seen.step("opened_home_page", async () => {
    await page.click(`.home-document a[data-document="${book}"]`);
    await ready(page, "index");
    return { path: pathOf(page), heading: await heading(page) };
  });

  await seen.step("navigation", async () => ({
    pages: await texts(page, ".book-nav a.nav-page"),
    folders: await texts(page, ".book-nav summary .nav-folder"),
    current: await page.textContent('.book-nav a[aria-current="page"]'),
  }));

  await seen.step("contents", () => texts(page, ".page-toc a"));

  await seen.step("page_parts", async () => ({
    properties: await texts(page, ".page-properties .property"),
    progress: await page.textContent(".page-progress span"),
    alert: await page.getAttribute(".page-content blockquote", "class"),
    footnote: await page.textContent(".footnote-definition p"),
    checked: await page.$$eval(".page-content input[type=checkbox]", (boxes) => boxes.map((box) => box.checked)),
  }));

  await seen.step("checklist_progress", () => texts(page, ".page-content .checklist-progress"));

  await seen.step("code", async () => {
    await page.waitForSelector('code.language-python[data-highlighted="yes"] .hljs-keyword', { timeout: 30000 });
    return {
      keyword: await page.textContent("code.language-python .hljs-keyword"),
      copy_buttons: await page.$$eval("pre.code-block button.copy-code", (buttons) => buttons.length),
    };
  });

  await seen.step("file_links", async () => {
    const notes = await page.getAttribute('.page-content a:text("the notes")', "href");
    const answer = await page.evaluate(async (address) => (await fetch(address)).text(), notes);
    // The picture is shown on another page, not this one: the link leads to the file.
    const figure = await page.getAttribute('.page-content a:text("the picture")', "href");
    const picture = await page.evaluate(async (address) => (await fetch(address)).headers.get("content-type"), figure);
    const ours = (address) => address.replace(/^\/api\/file\/[^/]+\//, "/api/file/<id>/");
    return { notes: ours(notes), answer, figure: ours(figure), picture };
  });

  await seen.step("mermaid_not_loaded_without_diagram", () => requests.some((address) => /mermaid/i.test(address)));

  await seen.step("navigation_click", async () => {
    await page.click('.book-nav a.nav-page[data-page="guide/setup"]');
    await ready(page, "guide/setup");
    return { path: pathOf(page), heading: await heading(page), current: await page.textContent('.book-nav a[aria-current="page"]') };
  });

  await seen.step("link_in_page", async () => {
    await page.click('.page-content a:text("the welcome page")');
    await ready(page, "index");
    return { path: pathOf(page), heading: await heading(page) };
  });

  await seen.step("next_page_key", async () => {
    await page.keyboard.press("n");
    await ready(page, "guide/setup");
    return pathOf(page);
  });

  await seen.step("pager", async () => {
    await page.click("nav.pager a.pager-next");
    await ready(page, "guide/usage");
    return { path: pathOf(page), previous: await page.textContent("nav.pager a.pager-previous span") };
  });

  await seen.step("back_button", async () => {
    await page.goBack();
    await ready(page, "guide/setup");
    return pathOf(page);
  });

  await seen.step("keyboard_tree", async () => {
    await page.keyboard.press("g");
    const start = await page.evaluate(() => document.activeElement.textContent);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    const folder = await page.evaluate(() => document.activeElement.textContent);
    await page.keyboard.press("ArrowLeft");
    const folded = await page.$eval('details[data-folder="section:reference"]', (details) => details.open);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await ready(page, "reference/diagrams");
    return { start, folder, folded, path: pathOf(page).replace(/^\/d\/[^/]+/, "") };
  });

  await seen.step("diagrams", async () => {
    await page.waitForSelector('.diagram[data-format="mermaid"][data-state="drawn"] svg', { timeout: 30000 });
    await page.waitForSelector('.diagram[data-format="mermaid"][data-state="error"]', { timeout: 30000 });
    return {
      drawn: await page.$$eval('.diagram[data-format="mermaid"][data-state="drawn"] svg', (nodes) => nodes.length),
      labels: await texts(page, '.diagram[data-state="drawn"] svg .nodeLabel'),
      error: (await page.textContent(".diagram-error pre")).split("\n")[0],
      error_line: await page.getAttribute(".diagram-error", "data-line"),
      picture: await page.$eval('.diagram[data-format="svg"] .diagram-picture svg', (picture) => Math.round(picture.getBoundingClientRect().width)),
    };
  });

  await seen.step("reload_keeps_page", async () => {
    await page.reload();
    await ready(page, "reference/diagrams");
    return { path: pathOf(page), heading: await heading(page) };
  });

  await seen.step("diagram_document", async () => {
    await page.goto(`${url}/d/${diagram}`);
    await page.waitForSelector('.diagram-screen .diagram[data-state="drawn"] svg', { timeout: 30000 });
    await page.click('.diagram-tool[title="Zoom in"]');
    const zoomed = await page.getAttribute(".diagram-viewport", "data-zoom");
    await page.click('.diagram-tool[title="Reset the view"]');
    return {
      heading: await page.textContent(".diagram-screen h1"),
      zoomed,
      reset: await page.getAttribute(".diagram-viewport", "data-zoom"),
    };
  });

  await seen.step("diagram_document_live", async () => {
    const file = join(bookFolder, "flow.mmd");
    writeFileSync(file, readFileSync(file, "utf8").replace("a note", "a changed note"));
    await page.waitForSelector('.diagram-screen svg :text("a changed note")', { timeout: 30000 });
    return true;
  });

  await seen.step("menu", async () => {
    await page.goto(`${url}/d/${book}`);
    await ready(page, "index");
    await page.waitForSelector(`.tab[data-document="${diagram}"]`);
    const unknown = await page.evaluate(() => typeof window.zenipMenu("no-such-item"));
    // The app's Search… item (it takes Ctrl+K before the page sees the key) opens the palette.
    const find = await page.evaluate(() => window.zenipMenu("find"));
    await page.waitForSelector(".search-palette:not([hidden]) .search-input", { timeout: 30000 });
    await page.keyboard.press("Escape");
    await page.waitForSelector(".search-palette[hidden]", { state: "attached", timeout: 30000 });
    await page.evaluate(() => window.zenipMenu("next-tab"));
    await page.waitForURL(`**/d/${diagram}`, { timeout: 30000 }).catch(() => {
      throw new Error(`the menu's next-tab stayed at ${pathOf(page)}`);
    });
    const afterNext = pathOf(page);
    await page.keyboard.press("Control+Tab");
    await page.waitForURL(`**/d/${book}`, { timeout: 30000 }).catch(() => {
      throw new Error(`Control+Tab stayed at ${pathOf(page)}`);
    });
    const afterKey = pathOf(page);
    // The app's own next-tab item right after the page handled the key moves nothing:
    // the key and the item come in one task, so a slow machine cannot part them.
    await page.evaluate(() => {
      const key = { key: "}", code: "BracketRight", metaKey: true, shiftKey: true, bubbles: true, cancelable: true };
      document.body.dispatchEvent(new KeyboardEvent("keydown", key));
      window.zenipMenu("next-tab");
    });
    await page.waitForURL(`**/d/${diagram}`, { timeout: 30000 }).catch(() => {
      throw new Error(`the bracket key stayed at ${pathOf(page)}`);
    });
    // Past the quiet time (300 ms after the key) the item works again: here time itself
    // has to pass, and a loaded machine only lets more of it pass.
    await page.waitForTimeout(400);
    const afterKeyAndMenu = pathOf(page);
    await page.evaluate(() => window.zenipMenu("next-tab"));
    await page.waitForURL(`**/d/${book}`, { timeout: 30000 }).catch(() => {
      throw new Error(`the later next-tab stayed at ${pathOf(page)}`);
    });
    const afterQuiet = pathOf(page);
    // Closing the book's tab shows the tab used before it.
    const closed = await page.evaluate(() => window.zenipMenu("close-tab"));
    await page.waitForURL(`**/d/${diagram}`, { timeout: 30000 });
    return {
      unknown,
      find,
      after_next: afterNext,
      after_key: afterKey,
      after_key_and_menu: afterKeyAndMenu,
      after_quiet: afterQuiet,
      closed,
      after_close: pathOf(page),
      tabs: await texts(page, ".tab-bar .tab"),
    };
  });

  await seen.step("shown_on_request", async () => {
    await page.goto(`${url}/d/${book}`);
    await ready(page, "index");
    const answer = await rpc(page, "ui.show", { document: diagram, launch: false });
    await page.waitForURL(`**/d/${diagram}`);
    const path = pathOf(page);
    await page.goto(`${url}/d/${book}`);
    await ready(page, "index");
    return { shown: answer.shown, path };
  });

  await seen.step("screenshots", async () => {
    mkdirSync(shots, { recursive: true });
    const themes = {};
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForFunction((wanted) => document.documentElement.dataset.theme === wanted, scheme);
      await page.screenshot({ path: join(shots, `book-${scheme}.png`) });
      themes[scheme] = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    }
    await page.emulateMedia({ colorScheme: "light" });
    return themes.light !== themes.dark;
  });

  await seen.step("unknown_document", async () => {
    // A stale address is a plain 404, never the application.
    const answer = await page.goto(`${url}/d/nothing-here`);
    return { status: answer.status(), text: await page.evaluate(() => document.body.innerText.trim()) };
  });

  await seen.step("contents_follow_scroll", async () => {
    await page.setViewportSize({ width: 1280, height: 400 });
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    const top = await page.textContent('.page-toc a[aria-current="true"]');
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await page.waitForFunction(() => document.querySelector('.page-toc a[aria-current="true"]').textContent === "Code");
    return { top, bottom: await page.textContent('.page-toc a[aria-current="true"]') };
  });

  await seen.step("live_update", async () => {
    await page.evaluate(() => window.scrollTo(0, 300));
    await page.waitForFunction(() => Math.abs(window.scrollY - 300) < 2);
    const file = join(bookFolder, "index.md");
    // Drawn live, where the reader was. (How soon is a benchmark's question, not this test's.)
    writeFileSync(file, readFileSync(file, "utf8").replace("A claim that needs a source.", "A claim changed on disk."));
    const arrived = await page
      .waitForSelector('.page-content p:has-text("A claim changed on disk.")', { timeout: 30000 })
      .then(() => true, () => false);
    return { arrived, scroll: await page.evaluate(() => Math.round(window.scrollY)) };
  });

  await seen.step("reconnects", async () => {
    const runtime = JSON.parse(readFileSync(join(home, "runtime.json"), "utf8"));
    process.kill(runtime.pid, "SIGTERM");
    await page.waitForSelector('#connection[data-state="closed"]', { timeout: 30000 });
    const notice = await page.textContent("#connection");
    const log = openSync(join(home, "server-again.log"), "a");
    const again = spawn(zenip, ["server", "run", "--port", String(runtime.port)], {
      env: { ...process.env, ZENIP_HOME: home },
      cwd: home,
      detached: true,
      stdio: ["ignore", log, log],
    });
    again.unref();
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 30000 });
    const file = join(bookFolder, "index.md");
    writeFileSync(file, readFileSync(file, "utf8").replace("A claim changed on disk.", "A claim after the restart."));
    await page.waitForSelector('.page-content p:has-text("A claim after the restart.")', { timeout: 30000 });
    return { notice, live_again: true };
  });
} finally {
  await browser.close();
}
seen.print();
