// Shared by the browser scripts: playwright-core from web/node_modules driving Debian's
// Chromium headless, and a record of named observations printed as one JSON object.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { appendFileSync, closeSync, existsSync, mkdirSync, openSync, readFileSync, writeFileSync } from "node:fs";
import { constants } from "node:os";
import { createRequire } from "node:module";
import { join } from "node:path";

// The windows a page's behaviour is shown in: the common desks, a square window at the
// width where the floating boxes yield to the top bar, and a phone.
export const windowSizes = Object.freeze([
  [1400, 900],
  [1280, 720],
  [1920, 1080],
  [900, 900],
  [390, 844],
]);

// Every wait of a script ends, and says what it waited for. Playwright's waits end after
// their timeout (30 s), but some calls have none (an evaluate, a mouse move, a viewport
// change: each waits for the page's answer) and a script's own loops may poll without
// end: a page that stopped answering held a script, and the test binary waiting on it,
// until the test's time limit killed it without a word of where it stood. So each call
// to the browser is noted from its start to its end (Playwright's logger names it), and
// a watchdog ends the script, printing what its steps saw and naming what it still
// waited for, once one call has waited `callLimitMs` (longer than any timed wait), one
// step (or the script outside its steps) has run `stepLimitMs` without ending, or the
// whole script has run `scriptLimitMs`: steps that each wait their 30 s in vain add up,
// and the test binary gives the time its test has left (ZENIP_BROWSER_SCRIPT_LIMIT_MS).
// (The limits can be made shorter for the watchdog's own test.)
const callLimitMs = Number(process.env.ZENIP_BROWSER_CALL_LIMIT_MS ?? 75000);
const stepLimitMs = Number(process.env.ZENIP_BROWSER_STEP_LIMIT_MS ?? 150000);
const scriptLimitMs = Number(process.env.ZENIP_BROWSER_SCRIPT_LIMIT_MS ?? Infinity);
const scriptStart = Date.now();
const calls = [];
const callLog = {
  isEnabled: (name) => name === "api",
  log: (name, severity, message) => {
    const started = /^=> (.+) started$/.exec(message);
    if (started) {
      calls.push({ api: started[1], since: Date.now() });
      return;
    }
    const ended = /^<= (.+) (succeeded|failed)$/.exec(message);
    if (ended?.[2] === "failed") watched.failing = true;
    const at = ended ? calls.findIndex((call) => call.api === ended[1]) : -1;
    if (at >= 0) calls.splice(at, 1);
  },
};
// Where the script stands: the step running (its name, under which a stop is noted) or
// the stretch of the script between steps.
const watched = { observations: undefined, step: undefined, where: "the script before its first step", since: Date.now() };
const standAt = (step, where) => Object.assign(watched, { step, where, since: Date.now(), failing: false });

// A step that fails leaves a screenshot of each page it had open, in the folder the test
// binary names (ZENIP_BROWSER_FAILURE_FOLDER): taken when the step's error comes, and, as
// a step's own `finally` usually closes its pages before that, when a page is closed
// after one of the step's calls to the browser or of its waits has failed.
const failureFolder = process.env.ZENIP_BROWSER_FAILURE_FOLDER;
const openContexts = new Set();
let shotsTaken = 0;
async function keepScreenshots(contexts, why) {
  if (failureFolder === undefined) return;
  for (const context of contexts) {
    for (const page of context.pages()) {
      shotsTaken += 1;
      const name = `${String(shotsTaken).padStart(2, "0")}-${(watched.step ?? "outside-a-step").replace(/[^\w.-]+/g, "_")}-${why}.png`;
      try {
        mkdirSync(failureFolder, { recursive: true });
        await page.screenshot({ path: join(failureFolder, name), timeout: 10000 });
      } catch {
        // a page that cannot be drawn any more shows nothing
      }
    }
  }
}

function stuck(reason) {
  const waiting = calls.map((call) => `${call.api} (for ${Math.round((Date.now() - call.since) / 1000)} s)`);
  const said = `${reason}; waiting for ${waiting.length ? waiting.join(", ") : "nothing of the browser (a wait of the script's own)"}`;
  const observations = watched.observations;
  if (observations) {
    observations.seen[watched.step ?? "stopped"] = { failed: said };
    observations.print();
  }
  console.error(`${process.argv[1]}: stopped: ${said}`);
  // The browser's connection goes with this process, and the contexts it made with it.
  process.exit(3);
}

setInterval(() => {
  const now = Date.now();
  const longest = calls.find((call) => now - call.since > callLimitMs);
  if (longest) stuck(`${longest.api} did not end in ${callLimitMs / 1000} s, in ${watched.where}`);
  else if (now - watched.since > stepLimitMs) stuck(`${watched.where} did not end in ${stepLimitMs / 1000} s`);
  else if (now - scriptStart > scriptLimitMs) stuck(`the script did not end in ${scriptLimitMs / 1000} s, in ${watched.where}`);
}, 1000).unref();

// The test binary starts one browser for all its scripts and names it in
// ZENIP_TEST_BROWSER_WS: a script then connects, and its `browser.close()` only
// disconnects, closing the contexts it made. Run alone, a script launches its own.
// Each context the script makes notes its calls for the watchdog.
// The agent in herdr pane `pane` asks to run `npm test`: its hook waits for the human's
// answer until `end()` stops it (and waits for it to go).
export function waitingPermissionRequest(zenip, home, pane = "w1:p7") {
  const env = { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: pane };
  delete env.ZENIP_URL;
  const hook = spawn(zenip, ["hook", "permission-request"], { env, stdio: ["pipe", "ignore", "ignore"] });
  const ended = new Promise((done) => hook.on("close", done));
  hook.stdin.end(
    JSON.stringify({ session_id: "cc-1", hook_event_name: "PermissionRequest", tool_name: "Bash", tool_input: { command: "npm test", description: "Run the tests" } }),
  );
  return {
    end: async () => {
      hook.kill();
      await ended;
    },
  };
}

export async function launch(webFolder) {
  const require = createRequire(join(webFolder, "package.json"));
  const { chromium } = require("playwright-core");
  const shared = process.env.ZENIP_TEST_BROWSER_WS;
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const browser = shared
    ? await chromium.connect(shared, { timeout: 30000 })
    : await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args, logger: callLog });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options = {}) => {
    const context = await newContext({ logger: callLog, ...options });
    openContexts.add(context);
    const closeContext = context.close.bind(context);
    context.close = async (...args) => {
      if (watched.failing && openContexts.has(context)) await keepScreenshots([context], "closing");
      openContexts.delete(context);
      return closeContext(...args);
    };
    return context;
  };
  const close = browser.close.bind(browser);
  browser.close = () => {
    standAt(undefined, "the script's end, closing the browser");
    return close();
  };
  return browser;
}

// Each step records what it saw under its name, or the error that stopped it, so one
// failing step does not hide the others.
export class Observations {
  constructor() {
    this.seen = {};
    watched.observations = this;
  }
  async step(name, body) {
    standAt(name, `step ${name}`);
    try {
      this.seen[name] = await body();
    } catch (error) {
      await keepScreenshots(openContexts, "failed");
      // The first line says what failed; a wait's call log names what it waited for,
      // and its last line what still stood in the way when the time ran out.
      const text = String(error && error.message ? error.message : error).replace(/\u001b\[[0-9;]*m/g, "");
      const lines = text.split("\n");
      const log = lines.filter((line) => line.trim().startsWith("- ")).map((line) => line.trim().slice(2));
      const waited = log.find((line) => line.startsWith("waiting for"));
      // A retrying wait ends in "waiting 500ms" lines; the line before them says why it retried.
      const last = log.filter((line) => !/^(waiting \d+ms|retrying)/.test(line)).at(-1);
      const said = [waited, last === waited ? undefined : last].filter((line) => line !== undefined);
      this.seen[name] = { failed: said.length === 0 ? lines[0] : `${lines[0]} (${said.join("; ")})` };
    } finally {
      standAt(undefined, `the script after step ${name}`);
    }
  }
  print() {
    console.log(JSON.stringify(this.seen));
  }
}

// Runs `body(width, height)` as the step `<name>_<width>x<height>` in each of `sizes`
// (the windowSizes unless named), then closes the browser and prints what the steps saw.
export async function stepInEachWindow(browser, seen, name, body, sizes = windowSizes) {
  try {
    for (const [width, height] of sizes) {
      await seen.step(`${name}_${width}x${height}`, () => body(width, height));
    }
  } finally {
    await browser.close();
    seen.print();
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

// Waits until `check`, run in the page with `arg`, resolves to a truthy value, and
// returns it: page.waitForFunction takes the promise an async check returns for a
// truthy value at once, so a check that asks the server goes through here.
export const untilInPage = (page, check, arg, { timeout = 30000, polling = 100, what = "a check in the page" } = {}) =>
  until(() => page.evaluate(check, arg), what, { timeout, every: polling });

// Polls `check` (run here, not in the page; it may be async) every `every` ms until it
// gives a truthy value, and returns that value; fails after `timeout` ms saying what it
// waited for. `what` is a text, or a function that says it from what the last check saw
// (the check keeps that itself), so a failure tells where things stood. A check that
// throws fails the wait at once, unless `retryErrors` (a server still starting refuses
// its first calls): then its last error ends the wait at the deadline.
export async function until(check, what, { timeout = 30000, every = 20, retryErrors = false } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    let value;
    let failure;
    try {
      value = await check();
    } catch (error) {
      if (!retryErrors) throw error;
      failure = error;
    }
    if (value) return value;
    if (Date.now() > deadline) {
      watched.failing = true;
      if (failure !== undefined) throw failure;
      throw new Error(`waited in vain for ${typeof what === "function" ? what() : what}`);
    }
    await new Promise((done) => setTimeout(done, every));
  }
}

// Until the server's HTML of a page holds every code block of it coloured. The server
// colours a page's code on a worker of its own and waits for it only a little while it
// draws the page: on a busy machine the first drawing may come before the colours, and
// once the HTML has them all, every later drawing has them.
export async function untilServedCodeColoured(url, book, key) {
  await until(async () => {
    const html = await (await fetch(`${url}/d/${book}/p/${key}`)).text();
    return (html.match(/data-highlighted="yes"/g) ?? []).length === (html.match(/<pre[ >]/g) ?? []).length;
  }, "the page's code coloured by the server", { timeout: 120000, every: 100 });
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
// A wait in vain says what the page heard after `since` and when it drew, so that a
// failure tells a change the server never announced from one the page did not draw.
export const drawnAfterChange = async (page, since) => {
  try {
    await page.waitForFunction(
      (after) => {
        const changes = window.zenipHeard.filter((event) => event.kind === "document_changed" && event.seq > after);
        if (changes.length === 0) return false;
        const heardAt = changes[changes.length - 1].at;
        return performance.getEntriesByName("zenip-page-shown").some((mark) => mark.startTime > heardAt);
      },
      since,
      { timeout: 30000 },
    );
  } catch (error) {
    const seen = await page
      .evaluate((after) => {
        const moment = (at) => Math.round(at);
        const heard = window.zenipHeard.filter((event) => event.seq > after).map((event) => `${event.kind} ${event.seq} at ${moment(event.at)} ms`);
        const drawn = performance.getEntriesByName("zenip-page-shown").map((mark) => moment(mark.startTime));
        return `heard after event ${after}: ${heard.join(", ") || "nothing"}; pages drawn at ${drawn.join(", ") || "no time"} ms`;
      }, since)
      .catch(() => "what the page heard could not be read");
    throw new Error(`no page drawn after a document_changed (${seen}): ${error.message}`);
  }
};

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
// Resolves once the server holds the reader's place in `document` as on `key` with the
// block `block` at the top: the tab reports it a moment after the scroll stops, and a
// place an earlier load left does not count.
export const placeReported = (page, document, key, block) =>
  untilInPage(
    page,
    async ([document, key, block]) => {
      const response = await fetch("/api/rpc", {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ method: "document.get", params: { target: document } }),
      });
      const reading = (await response.json()).result?.reading;
      // The moment the tab noted it, on this machine's clock as the load's start is.
      const noted = Date.parse(reading?.at ?? "");
      return reading?.page === key && reading.place?.block === block && noted >= Math.floor(performance.timeOrigin);
    },
    [document, key, block],
    { what: `the place ${block} on ${key} reported` },
  );

// Calls a method of the server, from the page `target` (its own origin and cookies) or,
// given the server's address as a text, from this script: the call's result (none when
// the server answered with an error).
export const rpc = (target, method, params) => call(target, method, params, false);

// The same call for a script that cannot go on without its result: an answer with an
// error throws "<method>: <the error's message>".
export const rpcOrThrow = (target, method, params) => call(target, method, params, true);

const call = (target, method, params, orThrow) =>
  typeof target === "string"
    ? callMethod([target, method, params, orThrow])
    : target.evaluate(callMethod, ["", method, params, orThrow]);

// Runs in the page too (then with no address: the page's own origin), so it names
// nothing outside itself.
async function callMethod([url, method, params, orThrow]) {
  // A call the server never answers ends, naming the method (later than a wait the
  // server is asked for, up to 30 s).
  const response = await fetch(`${url}/api/rpc`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ method, params }),
    signal: AbortSignal.timeout(60000),
  }).catch((error) => {
    throw new Error(`${method} had no answer: ${error}`);
  });
  const answer = await response.json();
  if (orThrow && answer.error !== undefined) throw new Error(`${method}: ${answer.error.message}`);
  return answer.result;
}

// The real command line of `zenip` against the server on `home`, as an agent runs it:
// a function of the arguments that answers the command's JSON (none for no output), and
// throws with what it said when it fails.
export const commandLine = (zenip, home) => (...args) => {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
};

// The page `key` drawn and at rest: its diagrams drawn, and two frames more for their
// layout; with `restored`, also the reader's place taken back by this load.
export async function settled(page, key, { restored = false } = {}) {
  await ready(page, key);
  await page.waitForFunction(
    (restored) =>
      (!restored || performance.getEntriesByName("zenip-reading-restored").length > 0) &&
      document.querySelectorAll('#page .diagram[data-state="pending"]').length === 0,
    restored,
    { timeout: 30000 },
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// The block at the view's top edge, how far below the edge its top stands, and the
// window's offset. Any block of the page counts; with `keptBy`, only the blocks a
// reader's place is kept by (the page's own, and those inside a run of HTML).
export const placeShown = (page, { keptBy = false } = {}) =>
  page.evaluate((keptBy) => {
    const edge = Math.max(0, document.querySelector(".top-bar").getBoundingClientRect().bottom);
    const selector = keptBy
      ? "#page .page-content > [data-block], #page .page-content > .block-html-run [data-block]"
      : "#page .page-content [data-block]";
    // A part of a long page the browser has not laid out, above the view, is passed over
    // whole, as the pages pass it: a block of it measured would lay it out at its real
    // height in place of its room, and the window would be scrolled after the look.
    const skippedAbove = (node) => {
      const part = node.closest(".served-first, .served-rest");
      return part !== null && part.firstElementChild?.checkVisibility({ contentVisibilityAuto: true }) === false && part.getBoundingClientRect().bottom <= edge;
    };
    const blocks = [...document.querySelectorAll(selector)];
    const block = blocks.find((node) => !skippedAbove(node) && node.getBoundingClientRect().bottom > edge);
    return { block: block?.dataset.block ?? null, below: block === undefined ? null : Math.round(block.getBoundingClientRect().top - edge), scroll: Math.round(window.scrollY) };
  }, keptBy);

// Stops the server of `home`, lets `edit` change its stored state (the parsed
// `state.json`), and starts it again on the same port, answering once it does: how a
// script sets up what no method makes (agents, notices, decided requests, old times).
// `serverEnv` is the environment the new server runs with (by default `env`).
// Every server started here must end well, as the test's own does: the end of each one
// this script sees is written to the home's script-server-endings for the test to judge
// (web_harness.hpp), and one still running when the script ends is the test's to stop.
const serversEnded = new Map();
function startServer(zenip, home, port, env) {
  const log = openSync(join(home, "server-again.log"), "a");
  const server = spawn(zenip, ["server", "run", "--port", port], { env, detached: true, stdio: ["ignore", log, log] });
  closeSync(log);
  const ended = new Promise((done) => server.once("exit", (code, signal) => {
    // As waitpid gives it: the signal's number, or the exit code in the second byte.
    const status = signal !== null ? constants.signals[signal] : code << 8;
    appendFileSync(join(home, "script-server-endings"), `${JSON.stringify({ pid: server.pid, status })}\n`);
    done();
  }));
  // Waited for, it holds the script until it has ended.
  serversEnded.set(home, () => {
    server.ref();
    return ended;
  });
  server.unref();
}

export async function editStoreStopped({ zenip, env, home, url, serverEnv = env }, edit) {
  execFileSync(zenip, ["server", "stop"], { env });
  await until(() => !existsSync(join(home, "runtime.json")), "the stopped server's runtime file gone");
  // One this script started has its end written down before the next one starts.
  await serversEnded.get(home)?.();
  const path = join(home, "state.json");
  const store = JSON.parse(readFileSync(path, "utf8"));
  edit(store);
  writeFileSync(path, JSON.stringify(store));
  startServer(zenip, home, new URL(url).port, serverEnv);
  await until(() => existsSync(join(home, "runtime.json")), "the new server's runtime file");
  await until(async () => (await rpc(url, "status", {})) !== undefined, "the new server's answer", { retryErrors: true });
}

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

// What stands wrong around the page's text, as the reader would see it: controls of the
// session's row (its brief's steps) that something else stands over, at their middle or
// either end; controls of the top bar (its badges, the conversations' pill) not whole
// inside the window or cut by the bar's own scrolling; boxes of the dock standing over
// the text column (a box opened from its badge is a menu, over the page as menus are); and a block's "+" touching the window's edge or the block's text;
// buttons and links the window shows, entries of "On this page" among them, that a box
// floating over them takes the press of; the open conversations panel's heading, its
// open conversation's heading and Send out of view or covered.
// Each as a list of names (the covered entries of "On this page" as their count), empty when all is well.
export const layoutFaults = (page) =>
  page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const shown = (node) => {
      const box = node.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      for (let up = node; up !== null; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.display === "none" || style.visibility === "hidden") return false;
      }
      return true;
    };
    const label = (node) => node.getAttribute("aria-label") ?? node.textContent.trim();
    const describe = (node) => (node === null ? "nothing" : `${node.tagName.toLowerCase()}${node.id ? `#${node.id}` : ""}.${[...node.classList].join(".")}`);
    const meets = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
    // Where the drawer or the conversations sheet takes the window, the page is behind it.
    const sheet = [...document.querySelectorAll(".zc-panel:not([hidden])")].some((panel) => panel.getBoundingClientRect().width >= width - 1);
    const drawerOpen = document.querySelector('.book-screen[data-drawer="open"]') !== null;
    // A box the reader opened from its badge in the top bar is a menu over the page, as
    // menus are, until Escape or a click elsewhere.
    const menu = '.float-dock[data-place="bar"] > :not([data-folded]):not(.zc-toggle)';
    // The conversation the reader set floating over the page stands where they put it.
    const floatingPanel = '.zc-panel[data-view="floating"]';
    const covered = [...document.querySelectorAll("#session-head button")].filter(() => !sheet && !drawerOpen).filter(shown).filter((node) => {
      const box = node.getBoundingClientRect();
      const y = box.top + box.height / 2;
      return [box.left + 2, box.left + box.width / 2, box.right - 2].some((x) => {
        const hit = document.elementFromPoint(x, y);
        return !node.contains(hit) && hit?.closest(menu) == null && hit?.closest(floatingPanel) == null;
      });
    });
    const cut = [...document.querySelectorAll(".top-bar > *, .top-bar .float-dock > *, .top-bar .focus-choice")].filter(shown).filter((node) => {
      const box = node.getBoundingClientRect();
      if (box.left < -0.5 || box.right > width + 0.5) return true;
      for (let up = node.parentElement; up !== null && !up.matches(".top-bar"); up = up.parentElement) {
        const outer = up.getBoundingClientRect();
        if (getComputedStyle(up).overflowX !== "visible" && (box.left < outer.left - 0.5 || box.right > outer.right + 0.5)) return true;
      }
      return false;
    });
    const column = document.querySelector("#page article.page");
    const over =
      column === null || sheet || drawerOpen
        ? []
        : [...document.querySelectorAll(".float-dock > *")]
            .filter((node) => !node.matches(menu))
            .filter(shown)
            .filter((node) => meets(node.getBoundingClientRect(), column.getBoundingClientRect()));
    // The "+" shows on the block under the mouse: where it would stand, on every block.
    const plus = [...document.querySelectorAll("#page article.page [data-block] > .zc-margin")].filter((node) => {
      const box = node.getBoundingClientRect();
      const block = node.parentElement.getBoundingClientRect();
      return box.width > 0 && (box.left < 2 || box.right > block.left - 2);
    });
    // A press at the middle of every button and link the window shows, of every entry
    // of "On this page" and of the open conversation's headings lands on it, not on a
    // box floating over it. What the window does not show is left out: what lies
    // outside it, under the top bar, or cut off by a box that scrolls; behind the open
    // drawer, behind the conversations sheet, or under a box opened from the top bar
    // as a menu.
    const barBottom = document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0;
    const height = document.documentElement.clientHeight;
    const middle = (node) => {
      const box = node.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    };
    const inView = (node) => {
      const { x, y } = middle(node);
      if (x < 0 || x > width || y < 0 || y > height) return false;
      if (y < barBottom && node.closest(".top-bar") === null) return false;
      for (let up = node.parentElement; up !== null; up = up.parentElement) {
        if (getComputedStyle(up).overflow === "visible") continue;
        const outer = up.getBoundingClientRect();
        if (x < outer.left || x > outer.right || y < outer.top || y > outer.bottom) return false;
      }
      return true;
    };
    const behindASheet = (node) =>
      (sheet && node.closest(".zc-panel") === null) || (drawerOpen && node.closest(".nav-slot, .nav-drawer-head") === null);
    const landsElsewhere = (node) => {
      const { x, y } = middle(node);
      const hit = document.elementFromPoint(x, y);
      const floating = hit?.closest(floatingPanel);
      if (floating != null && !floating.contains(node)) return false;
      return hit !== null && !node.contains(hit) && !hit.contains(node) && hit.closest(menu) === null;
    };
    // A box that floats is fixed to the window; what scrolls under a bar of its own
    // layer (the top bar over the page, the panel's heading over its conversations) is
    // scrolled away, not covered.
    const layerOf = (node) => {
      for (let up = node; up !== null; up = up.parentElement) if (getComputedStyle(up).position === "fixed") return up;
      return null;
    };
    const coveredByABox = (node) => {
      if (!landsElsewhere(node)) return false;
      const { x, y } = middle(node);
      return layerOf(document.elementFromPoint(x, y)) !== layerOf(node);
    };
    const pressable = [...document.querySelectorAll("button, a[href], summary")].filter(shown).filter((node) => getComputedStyle(node).pointerEvents !== "none");
    const pressedElsewhere = pressable.filter((node) => !node.closest(".page-toc") && inView(node) && !behindASheet(node) && coveredByABox(node));
    const contents = [...document.querySelectorAll(".page-toc a")].filter(shown).filter((node) => inView(node) && !behindASheet(node) && coveredByABox(node));
    // The open conversation's heading, the panel's own and its Send: whole in the window
    // below the top bar, and nothing over them.
    const panel = document.querySelector(".zc-panel:not([hidden])");
    const panelParts = panel === null ? [] : [
      ["the panel's heading", panel.querySelector(".zc-panel-head")],
      ["the conversation's heading", panel.querySelector(".zc-thread.zc-open > .zc-heading")],
      ["Send", panel.querySelector(".zc-thread.zc-open .zc-send")],
    ].filter(([, node]) => node !== null && shown(node));
    const outOfView = panelParts.filter(([, node]) => {
      const box = node.getBoundingClientRect();
      return box.top < barBottom - 0.5 || box.bottom > height + 0.5 || landsElsewhere(node);
    });
    return {
      session_row_covered: covered.map(label),
      top_bar_cut: cut.map(label),
      over_the_text: over.map((node) => node.id || node.className),
      plus_touching: plus.slice(0, 3).map((node) => node.parentElement.dataset.block),
      pressed_elsewhere: pressedElsewhere.slice(0, 6).map((node) => `${label(node).slice(0, 40)} under ${describe(document.elementFromPoint(middle(node).x, middle(node).y))}`),
      contents_covered: contents.length,
      panel_parts_hidden: outOfView.map(([name]) => name),
    };
  });

// On a phone the session's steps, the page's menu and "Add property" fold behind
// "Menu": opens it when it is shown and closed, as a reader would before a step there.
export async function openNarrowMenu(page) {
  const button = page.locator(".narrow-menu-button");
  if ((await button.isVisible()) && (await button.getAttribute("aria-expanded")) !== "true") await button.click();
}

// Two frames of the page's own: what a change asked for has been laid out and painted.
export const frames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// Waits until the page's faces have come and each of its diagrams is drawn.
export async function diagramsDrawnInFaces(page) {
  await page.waitForFunction(
    () => document.fonts.status === "loaded" && Array.from(document.querySelectorAll("#page .diagram")).every((place) => place.dataset.state === "drawn"),
    null,
    { timeout: 30000 },
  );
}

// Holds the diagrams' script back until the returned function is called, as a slow
// network would: the page is read as it stands before any diagram is drawn.
export async function holdMermaid(page) {
  let release;
  const gate = new Promise((done) => (release = done));
  await page.route(/\/assets\/mermaid\.core-[^/]*\.js$/, async (route) => {
    await gate;
    await route.continue();
  });
  return release;
}
