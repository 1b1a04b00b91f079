// Shared by the browser scripts: playwright-core from web/node_modules driving Debian's
// Chromium headless, and a record of named observations printed as one JSON object.
import { createRequire } from "node:module";
import { join } from "node:path";

// The test binary starts one browser for all its scripts and names it in
// ZENIP_TEST_BROWSER_WS: a script then connects, and its `browser.close()` only
// disconnects, closing the contexts it made. Run alone, a script launches its own.
export async function launch(webFolder) {
  const require = createRequire(join(webFolder, "package.json"));
  const { chromium } = require("playwright-core");
  const shared = process.env.ZENIP_TEST_BROWSER_WS;
  if (shared) return chromium.connect(shared);
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  return chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
}

// Each step records what it saw under its name, or the error that stopped it, so one
// failing step does not hide the others.
export class Observations {
  constructor() {
    this.seen = {};
  }
  async step(name, body) {
    try {
      this.seen[name] = await body();
    } catch (error) {
      // The first line says what failed; a wait's call log names what it waited for,
      // and its last line what still stood in the way when the time ran out.
      const text = String(error && error.message ? error.message : error).replace(/\u001b\[[0-9;]*m/g, "");
      const lines = text.split("\n");
      const log = lines.filter((line) => line.trim().startsWith("- ")).map((line) => line.trim().slice(2));
      const waited = log.find((line) => line.startsWith("waiting for"));
      const last = log.at(-1);
      const said = [waited, last === waited ? undefined : last].filter((line) => line !== undefined);
      this.seen[name] = { failed: said.length === 0 ? lines[0] : `${lines[0]} (${said.join("; ")})` };
    }
  }
  print() {
    console.log(JSON.stringify(this.seen));
  }
}

export const ready = (page, key) =>
  page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 30000 });

// A new context whose window is `width` wide (800 px high unless `height` says), with its
// page at `address`, a page of a book (".../d/<book>/p/<key>"), once that page is ready:
// how a script opens at each width. Other `options` go to the context (a colour scheme).
export async function openAt(browser, address, width, { height = 800, ...options } = {}) {
  const key = /^\/d\/[^/]+\/p\/(.+)$/.exec(new URL(address).pathname)?.[1];
  if (key === undefined) throw new Error(`${address} names no page of a book`);
  const context = await browser.newContext({ viewport: { width, height }, ...options });
  const page = await context.newPage();
  await page.goto(address);
  await ready(page, decodeURIComponent(key));
  return { context, page };
}

// Polls `check` (run here, not in the page) until it holds; fails after 30 s.
export async function until(check, what) {
  const deadline = Date.now() + 30000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`waited in vain for ${what}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

// Notes in the pages of `target` (a context or a page, before they open) every event
// they hear on their channel, with the moment on the page's clock, for drawnAfterChange,
// and the page it names (and, for a rename, the key the page had).
export const traceChannel = (target) =>
  target.addInitScript(() => {
    const heard = (window.zenipHeard = []);
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        // Registered before the page's own listener, so it runs first.
        this.addEventListener("message", (frame) => {
          try {
            const message = JSON.parse(frame.data);
            if (message.type === "event") {
              const { seq, kind, page, previous } = message.event;
              heard.push({ seq, kind, page, previous, at: performance.now() });
            }
          } catch {
            // not an event
          }
        });
      }
    };
  });

// Notes in the pages of `context` every method they call, once answered, with its
// parameters, HTTP status and the moment it was asked on the page's clock
// (window.zenipCalls); window.zenipOnTheWay counts its fetches not answered yet. A test
// holds back the answer of one method by setting window.zenipHold to its name, and lets
// it go with window.zenipRelease().
export const traceCalls = (context) =>
  context.addInitScript(() => {
    const calls = (window.zenipCalls = []);
    window.zenipOnTheWay = 0;
    const native = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      const at = performance.now();
      window.zenipOnTheWay += 1;
      const response = await native(input, init).finally(() => (window.zenipOnTheWay -= 1));
      if (String(input).endsWith("/api/rpc") && typeof init?.body === "string") {
        const { method, params } = JSON.parse(init.body);
        calls.push({ method, params, status: response.status, at });
        if (window.zenipHold === method) {
          await new Promise((release) => {
            window.zenipRelease = release;
          });
          window.zenipHold = undefined;
          // The page handles the answer in the promise jobs that follow its reading; a
          // task queued once it is read runs after them, so a test can wait for it.
          const read = response.json.bind(response);
          response.json = async () => {
            const answer = await read();
            setTimeout(() => (window.zenipDelivered = method));
            return answer;
          };
        }
      }
      return response;
    };
  });

// Lets go the answer that window.zenipHold held back, once it has come: the page may
// show what it sent before the server answers, so under load the answer can still be
// on its way when the test is ready to let it go. What it let go is forgotten, so a
// later hold waits for an answer of its own.
export const releaseHeld = async (page, method) => {
  try {
    await page.waitForFunction(() => typeof window.zenipRelease === "function", null, { timeout: 30000 });
  } catch (error) {
    throw new Error(`waiting for the held answer of ${method}: ${error.message}`);
  }
  await page.evaluate(() => {
    const release = window.zenipRelease;
    window.zenipRelease = undefined;
    window.zenipDelivered = undefined;
    release();
  });
};

// The number of the newest event the server has sent, to wait for what comes after it.
export const eventCursor = async (page) => (await rpc(page, "status", {})).cursor;

// Waits until the page (traced by traceChannel) has heard the server announce a change
// of a document after the event numbered `since`, and has drawn a page since it heard
// it: the page shows the change, and no redraw for it is still on its way.
export const drawnAfterChange = (page, since) =>
  page.waitForFunction(
    (after) => {
      const changes = window.zenipHeard.filter((event) => event.kind === "document_changed" && event.seq > after);
      if (changes.length === 0) return false;
      const heardAt = changes[changes.length - 1].at;
      return performance.getEntriesByName("zenip-page-shown").some((mark) => mark.startTime > heardAt);
    },
    since,
    { timeout: 30000 },
  );

// Brings the element the selector finds into view, found and scrolled in one go inside
// the page and tried again until it stands in the window. A locator's
// scrollIntoViewIfNeeded holds the element it found first, and fails when the page draws
// that element again (marks are redrawn with every load of the threads).
export const scrollIntoView = (page, selector) =>
  page.waitForFunction(
    (wanted) => {
      const found = document.querySelector(wanted);
      if (found === null) return false;
      found.scrollIntoView({ block: "nearest" });
      const box = found.getBoundingClientRect();
      return box.height > 0 && box.bottom > 0 && box.top < window.innerHeight;
    },
    selector,
    { timeout: 30000 },
  );

export const pathOf = (page) => new URL(page.url()).pathname;

// One JSON-RPC call from inside the page (its origin, so the server's guards pass): the result.
export const rpc = (page, method, params) =>
  page.evaluate(
    async ([method, params]) => {
      const response = await fetch("/api/rpc", {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ method, params }),
      });
      return (await response.json()).result;
    },
    [method, params],
  );

// A screenshot in the light and in the dark theme: `<path>.png` and `<path>-dark.png`,
// each once the page has taken the scheme and its colours have settled; the page is
// left light.
export async function screenshotBothThemes(page, path) {
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    // Colours change through transitions: the picture is taken once they have ended.
    await page.waitForFunction(
      (wanted) =>
        document.documentElement.dataset.theme === wanted &&
        document.getAnimations().every((running) => !(running instanceof CSSTransition) || running.playState !== "running"),
      scheme,
    );
    await page.screenshot({ path: `${path}${scheme === "dark" ? "-dark" : ""}.png` });
  }
  await page.emulateMedia({ colorScheme: "light" });
}

// On a phone the session's steps, the page's menu and "Add property" fold behind
// "Menu": opens it when it is shown and closed, as a reader would before a step there.
export async function openNarrowMenu(page) {
  const button = page.locator(".narrow-menu-button");
  if ((await button.isVisible()) && (await button.getAttribute("aria-expanded")) !== "true") await button.click();
}
