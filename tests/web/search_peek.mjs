// The search box and the peek in a browser against a running zenip server: Ctrl+K, the
// grouped hits with their marks, Enter on a section, a message's file reference opening
// the peek, a large file, the branch menu, a `branch:` link and "Open in …".
// Usage: node search_peek.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, pathOf, until } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const hitsOf = (page) =>
  page.$$eval(".search-results", (lists) => {
    const list = lists[0];
    return {
      groups: [...list.querySelectorAll(".search-group")].map((node) => node.textContent),
      hits: [...list.querySelectorAll(".search-hit")].map((node) => ({
        kind: node.dataset.kind,
        title: node.querySelector(".search-title").firstChild.textContent,
        ended: node.classList.contains("ended"),
        marks: [...node.querySelectorAll("mark")].map((mark) => mark.textContent),
      })),
    };
  });

const search = async (page, words) => {
  await page.keyboard.press("Control+K");
  await page.waitForSelector(".search-palette:not([hidden]) .search-input");
  // The hits of an earlier search stay on show until this one's answer replaces them.
  await page.$$eval(".search-results > *", (nodes) => nodes.forEach((node) => (node.dataset.earlier = "")));
  const answered = page.waitForResponse((response) => {
    const asked = response.request().postData() ?? "";
    return asked.includes('"method":"search"') && asked.includes(JSON.stringify(words));
  });
  await page.fill(".search-input", words);
  await answered;
  await page.waitForFunction(
    () => document.querySelector(".search-results .search-hit:not([data-earlier])") !== null,
    null,
    { timeout: 30000 },
  );
};

const peekState = (page) =>
  page.evaluate(() => {
    const panel = document.querySelector(".peek-panel");
    return {
      text: panel.querySelector(".peek-text")?.textContent ?? null,
      branch: panel.querySelector(".peek-on-branch")?.textContent ?? null,
    };
  });

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");

  await seen.step("strasse", async () => {
    await search(page, "strasse");
    return hitsOf(page);
  });

  await seen.step("enter_opens_section", async () => {
    await page.fill(".search-input", "rollback");
    await page.waitForFunction(() => document.querySelector(".search-hit")?.dataset.kind === "section", null, {
      timeout: 30000,
    });
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".search-target", { timeout: 30000 });
    return { path: pathOf(page), target: (await page.textContent(".search-target")).trim() };
  });

  await seen.step("peek", async () => {
    await page.goto(`${url}/d/${book}/c/c1`);
    await page.waitForSelector(".zc-file-ref", { timeout: 30000 });
    await page.click(".zc-file-ref");
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-text");
    await page.waitForFunction(() => document.querySelectorAll(".peek-branches option").length > 0);
    await page.waitForSelector(".peek-editor:not([hidden])", { timeout: 30000 });
    return page.evaluate(() => ({
      name: document.querySelector(".peek-name").textContent,
      text: document.querySelector(".peek-text").textContent,
      folders: [...document.querySelectorAll(".peek-listing")].map((node) => node.dataset.dir),
      branches: [...document.querySelectorAll(".peek-branches option")].map((node) => node.textContent),
      editor: document.querySelector(".peek-editor").textContent,
    }));
  });

  await seen.step("large", async () => {
    await page.evaluate(() => {
      for (const node of document.querySelectorAll(".peek-listing li")) if (node.textContent === "big.txt") node.click();
    });
    await page.waitForSelector(".peek-withheld");
    const withheld = await page.textContent(".peek-withheld");
    // Back to app.txt for the branch menu.
    await page.evaluate(() => {
      for (const node of document.querySelectorAll(".peek-listing li")) if (node.textContent === "app.txt") node.click();
    });
    await page.waitForSelector(".peek-text");
    return { withheld };
  });

  await seen.step("switched", async () => {
    await page.selectOption(".peek-branches", "feature/x");
    await page.waitForSelector(".peek-on-branch");
    return peekState(page);
  });

  await seen.step("branch_link", async () => {
    await page.click(".peek-close");
    await page.goto(`${url}/d/${book}/p/links`);
    await ready(page, "links");
    await page.click("a[href^='branch:']");
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-on-branch", { timeout: 30000 });
    const state = await peekState(page);
    // The editor is started (the stand-in records its arguments) before the answer.
    const opened = page.waitForResponse((response) => (response.request().postData() ?? "").includes('"editor.open"'));
    await page.click(".peek-editor");
    await opened;
    return state;
  });

  // The peek closed while its file is still on its way stays closed when the file comes.
  for (const width of [1400, 900, 390]) {
    await seen.step(`closed_before_the_file_comes_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await page.goto(`${url}/d/${book}/c/c1`);
      await page.waitForSelector(".zc-file-ref", { timeout: 30000 });
      let release;
      const released = new Promise((done) => (release = done));
      let asked = false;
      const hold = async (route) => {
        if (route.request().postDataJSON()?.method !== "peek.file") return route.fallback();
        asked = true;
        await released;
        await route.fallback();
      };
      await page.route("**/api/rpc", hold);
      await page.click(".zc-file-ref");
      await page.waitForSelector(".peek-panel:not([hidden])", { timeout: 30000 });
      await until(() => asked, "the peek asking for its file");
      await page.click(".peek-close");
      const came = page.waitForResponse((response) => (response.request().postData() ?? "").includes('"peek.file"'));
      release();
      await came;
      await page.unroute("**/api/rpc", hold);
      // The answer is handled once the page has drawn twice since it came.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: join(shots, `peek-closed-${width}.png`) });
      return { closed: await page.isHidden(".peek-panel") };
    });
  }
} finally {
  await browser.close();
}
seen.print();
