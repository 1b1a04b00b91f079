// A document's first page holds still once its text shows, at 1400, 900 and 390 px, in a
// browser against a running zenip server: the list of the sessions (which the session's
// row above the page is drawn from) is held back here until the page's own answer, the
// settings and the text's faces are in, and the page's title still stands, from the
// first frame that shows it, where it stands once all is drawn; the session's row is
// there. The pages read their settings in one call at start, none one key at a time.
// Usage: node holding_still.mjs <web folder> <server url> <book id> <page>
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, key, shots] = process.argv.slice(2);
const seen = new Observations();

const watch = () => {
  const native = window.fetch.bind(window);
  let release;
  const held = new Promise((done) => (release = done));
  window.zenipReleaseSessions = () => release();
  window.zenipAsked = [];
  window.zenipHandled = new Set();
  window.zenipSettingsOnTheWay = 0;
  const settings = new Set(["config.get", "config.list"]);
  window.fetch = async (input, init) => {
    const body = String(input).endsWith("/api/rpc") && typeof init?.body === "string" ? JSON.parse(init.body) : undefined;
    if (body !== undefined) window.zenipAsked.push(body.method);
    if (settings.has(body?.method)) window.zenipSettingsOnTheWay += 1;
    const response = await native(input, init);
    if (body === undefined) return response;
    if (body.method === "session.list") await held;
    const read = response.json.bind(response);
    response.json = async () => {
      const answer = await read();
      if (settings.has(body.method)) window.zenipSettingsOnTheWay -= 1;
      // Once the page's own handling of the answer has run (its promise jobs), a task.
      setTimeout(() => window.zenipHandled.add(body.method));
      return answer;
    };
    return response;
  };
  // Where the page's title stands in the document, frame by frame, from the first
  // frame that shows it.
  window.zenipTitleTops = [];
  const frame = () => {
    const title = document.querySelector('#page[data-state="ready"] .page-content h1');
    if (title !== null) window.zenipTitleTops.push(Math.round((title.getBoundingClientRect().top + window.scrollY) * 10) / 10);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await context.addInitScript(watch);
    const page = await context.newPage();
    await seen.step(`still_${width}`, async () => {
      await page.goto(`${url}/d/${book}/p/${key}`);
      // Everything else the page waits for is in: the page, the settings, the faces.
      await page.waitForFunction(
        () =>
          window.zenipHandled.has("page.get") &&
          window.zenipAsked.some((method) => method === "config.get" || method === "config.list") &&
          window.zenipSettingsOnTheWay === 0 &&
          document.fonts.check('1em "Plus Jakarta Sans Variable"'),
        null,
        { timeout: 30000 },
      );
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.evaluate(() => window.zenipReleaseSessions());
      await ready(page, key);
      await page.waitForSelector("#session-head:not([hidden]) .session-steps", { state: "attached", timeout: 30000 });
      // Two frames more: whatever the session's row and the outline move is drawn by then.
      await page.waitForFunction(() => window.zenipHandled.has("document.get"), null, { timeout: 30000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      await page.screenshot({ path: join(shots, `holding_still_${width}.png`) });
      return page.evaluate(() => {
        const tops = window.zenipTitleTops;
        const asked = window.zenipAsked;
        return {
          title_moved: tops.length > 0 && tops.some((top) => Math.abs(top - tops[0]) > 0.5) ? { first: tops[0], last: tops.at(-1) } : false,
          session_row: document.querySelector("#session-head:not([hidden]) .session-steps") !== null,
          settings_read_at_start: {
            one_key: asked.filter((method) => method === "config.get").length,
            all: asked.filter((method) => method === "config.list").length,
          },
        };
      });
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
