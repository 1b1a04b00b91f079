// What the conversations panel and the peek beside it bring back and leave in reach, at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, on a guide whose paragraph 5 has a
// conversation an agent began (c1) and whose conversation c2 names a file. Each control
// is pressed where it shows, found there by `document.elementFromPoint`. `part` says what
// is looked at:
//   closed    c1 opened by its number, its panel closed by ×: the reload opens no panel
//   resolved  c1 left open, then resolved: the reload opens no panel
//   never     the unread dot set to "never": the Conversations button counts nothing
//             unread and has no unread look, nor have the marks
//   new       the "+" of paragraph 2 pressed while the panel shows c1: the new field
//             focused and in view with "Start the conversation"
//   late_agents  c2 opened by its address, the session's agents told late: its end,
//             the file's chip and Send, still in reach once the agents' box has come
//   peek      c2's file in the peek: the reply box, its chip, the panel's × and the
//             peek's own × in reach; after a reload brings the peek back too, and
//             beside the page the session's "Start an agent…" above it
//   all       the flag `focus_views` on: "Document, conversation and code" gives each
//             of the three room to use
// Usage:
//   node panel_reach.mjs <web folder> <server url> <book id> <screenshot folder> <part>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, releaseHeld, rpc, rpcOrThrow, stepInEachWindow, traceCalls, until, windowSizes } from "./browser.mjs";
import { drawn, inReach, outOfReach, pressWhereItShows } from "./reach.mjs";

const [webFolder, url, book, shots, part] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

// Below 860 px the panel is a sheet over the page: nothing beside a block is in reach
// while it shows, and "Document, conversation and code" has no room beside it.
const beside = (width) => width >= 860;

const panel = "#conversations";
const openThread = (id) => `${panel}:not([hidden]) .zc-thread.zc-open[data-thread="${id}"]`;
const badge = '[data-block="section-5/1"] .zc-badge';

// Waits until the server holds a reading of the book that `holds` accepts.
const stored = (page, holds, what) => {
  let reading;
  return until(
    async () => {
      reading = (await rpc(page, "document.get", { target: book })).reading;
      return reading !== undefined && holds(reading);
    },
    () => `${what} (the server holds ${JSON.stringify(reading)})`,
    { every: 50 },
  );
};

async function openPage(browser, width, height, address) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForSelector('html[data-shortcuts="ready"]', { state: "attached", timeout: 30000 });
  await page.waitForSelector("#page[data-state='ready']", { state: "attached", timeout: 30000 });
  return { context, page };
}

// The peek closed by its ×, and the server told so. The reading place is the server's,
// shared by every window of this test: a peek it still held would come back in the next
// window at a moment of its own, over that window's press of the file's chip.
async function leaveNoPeek(page) {
  if (await page.isVisible(".peek-close")) await page.click(".peek-close");
  await stored(page, (reading) => reading.peek == null, "the peek's closing reported");
}

// The file of the conversation `thread` opened in the peek by a press of its chip where
// it shows, from no peek: whether the chip was pressed there. The peek an earlier window
// left open comes back with the reading place: only once that is back is it closed here,
// or it opens over the press of the chip.
async function peekOpenedByChip(page, thread) {
  await page.waitForSelector(`${thread} .zc-file-ref`, { timeout: 30000 });
  await placeTakenBack(page);
  if (await page.isVisible(".peek-close")) await page.click(".peek-close");
  await drawn(page);
  const pressed = await pressWhereItShows(page, `${thread} .zc-file-ref`);
  try {
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-text", { timeout: 30000 });
  } catch (error) {
    // What stood there instead: the conversation's chips and the peek as they are.
    const there = await page.evaluate(
      (thread) => ({
        chips: [...document.querySelectorAll(`${thread} .zc-refs > *`)].map((chip) => chip.textContent),
        focused: document.activeElement?.className ?? null,
        peek: document.querySelector(".peek-panel")?.textContent.slice(0, 200) ?? null,
      }),
      thread,
    );
    // The first line is what a failed step reports.
    throw new Error(`the peek never showed: pressed ${pressed}, then ${JSON.stringify(there)}\n${error.message}`);
  }
  return pressed;
}

// Once this load took back the reader's place and what stood beside the page.
const placeTakenBack = (page) =>
  page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });

// The page reloaded, once it took back the place it left.
async function reloaded(page) {
  await page.reload();
  await placeTakenBack(page);
  await drawn(page);
}

// The guide's home with its marks, the panel and the peek closed as the last size left
// them or not.
async function home(browser, width, height) {
  const opened = await openPage(browser, width, height, `${url}/d/${book}/p/index`);
  const { page } = opened;
  await page.waitForSelector(badge, { state: "attached", timeout: 30000 });
  if (await page.isVisible(".peek-close")) await page.click(".peek-close");
  if (await page.isVisible(`${panel} .zc-close`)) await page.click(`${panel} .zc-close`);
  await page.waitForSelector(panel, { state: "hidden", timeout: 30000 });
  return opened;
}

// c1 opened by pressing its number beside paragraph 5 where it shows.
async function openC1(page) {
  await page.evaluate((badge) => document.querySelector(badge).scrollIntoView({ block: "center" }), badge);
  await drawn(page);
  if (!(await pressWhereItShows(page, badge))) return false;
  await page.waitForSelector(openThread("c1"), { timeout: 30000 });
  return true;
}

const panelShown = (page) =>
  page.evaluate((panel) => {
    const node = document.querySelector(panel);
    return { panel: node !== null && !node.hidden, open: document.querySelector(`${panel}:not([hidden]) .zc-thread.zc-open`)?.dataset.thread ?? null };
  }, panel);

// Runs `body(page)` in the window `opened` gave, then keeps its screenshot as
// panel-reach-<name>-<width>x<height> and closes it.
async function inWindow({ context, page }, name, width, height, body) {
  try {
    return await body(page);
  } finally {
    await page.screenshot({ path: join(shots, `panel-reach-${name}-${width}x${height}.png`) });
    await context.close();
  }
}

const parts = {

  async closed(browser, width, height) {
    return inWindow(await home(browser, width, height), "closed", width, height, async (page) => {
      const found = { opened: await openC1(page) };
      await stored(page, (reading) => reading.conversation === "c1", "c1 reported open");
      found.closed = await pressWhereItShows(page, `${panel} .zc-close`);
      await page.waitForSelector(panel, { state: "hidden", timeout: 30000 });
      await stored(page, (reading) => reading.conversation == null, "a reading without the conversation closed");
      await reloaded(page);
      found.after_reload = await panelShown(page);
      return found;
    });
  },

  async resolved(browser, width, height) {
    return inWindow(await home(browser, width, height), "resolved", width, height, async (page) => {
      const found = { opened: await openC1(page) };
      await stored(page, (reading) => reading.conversation === "c1", "c1 reported open");
      // The agent resolves it while it stands open.
      await rpcOrThrow(page, "comment.resolve", { target: "c1" });
      await page.waitForSelector(`${openThread("c1")}[data-status="resolved"]`, { timeout: 30000 });
      await reloaded(page);
      found.after_reload = await panelShown(page);
      await rpcOrThrow(page, "comment.reopen", { target: "c1" });
      return found;
    });
  },

  async never(browser, width, height) {
    await rpcOrThrow(url, "settings.set", { key: "conversations.unread_dot", value: "always" });
    return inWindow(await home(browser, width, height), "never", width, height, async (page) => {
      const toggle = ".zc-toggle";
      const looks = () =>
        page.evaluate((toggle) => {
          const node = document.querySelector(toggle);
          return {
            says_unread: node.textContent.includes("unread"),
            unread_look: node.classList.contains("zc-unread"),
            marks_unread: document.querySelector("#page .zc-unread") !== null,
          };
        }, toggle);
      // c1 and c2 are unread as long as nobody opens them.
      await page.waitForFunction((toggle) => document.querySelector(toggle)?.textContent.includes("2 unread"), toggle, { timeout: 30000 });
      const found = { always: await looks() };
      await rpcOrThrow(page, "settings.set", { key: "conversations.unread_dot", value: "never" });
      await page.waitForFunction(
        (toggle) => !document.querySelector(toggle).textContent.includes("unread") && !document.querySelector(toggle).classList.contains("zc-unread"),
        toggle,
        { timeout: 30000 },
      );
      found.never = await looks();
      await page.reload();
      await page.waitForSelector(badge, { state: "attached", timeout: 30000 });
      await page.waitForFunction((toggle) => document.querySelector(toggle)?.textContent.startsWith("Conversations"), toggle, { timeout: 30000 });
      found.never_reloaded = await looks();
      // The panel opened by its button where it shows (on a phone among the top bar's
      // badges, once they stand): c1 without its dot.
      await until(() => inReach(page, toggle), "the Conversations button in reach");
      await pressWhereItShows(page, toggle);
      await page.waitForSelector(`${panel}:not([hidden]) .zc-thread[data-thread="c1"]`, { timeout: 30000 });
      found.dot = (await page.$(`${panel} .zc-thread[data-thread="c1"] .zc-unread-dot`)) !== null;
      return found;
    });
  },

  async new(browser, width, height) {
    return inWindow(await home(browser, width, height), "new", width, height, async (page) => {
      const found = { opened: await openC1(page) };
      const block = page.locator('[data-block="section-2/1"]');
      await block.scrollIntoViewIfNeeded();
      await block.hover();
      found.plus = await pressWhereItShows(page, '[data-block="section-2/1"] > .zc-margin');
      const field = `${panel} .zc-new-thread textarea`;
      await page.waitForFunction((field) => document.activeElement === document.querySelector(field), field, { timeout: 30000 });
      // The panel settles in the frames after it drew the new conversation.
      await drawn(page);
      await drawn(page);
      found.field = await inReach(page, field);
      found.send = await inReach(page, `${panel} .zc-new-thread .zc-send`);
      found.field_top = found.field ? "in view" : await page.$eval(field, (node) => Math.round(node.getBoundingClientRect().top));
      return found;
    });
  },

  // The conversation opened by its address at its end, the session's agents told late
  // (their answer held until the conversation shows): the agents' box comes into the
  // panel above it, and the end still shows, the file's chip and Send clear of the reply
  // box stuck at the panel's foot.
  async late_agents(browser, width, height) {
    const context = await browser.newContext({ viewport: { width, height } });
    await traceCalls(context);
    await context.addInitScript(() => (window.zenipHold = "agent.list"));
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c2`);
    return inWindow({ context, page }, "late_agents", width, height, async (page) => {
      const thread = openThread("c2");
      await page.waitForSelector(`${thread} .zc-file-ref`, { timeout: 30000 });
      await drawn(page);
      await releaseHeld(page, "agent.list");
      await page.waitForFunction(() => window.zenipDelivered === "agent.list", null, { timeout: 30000 });
      await drawn(page);
      await page.screenshot({ path: join(shots, `panel-reach-late-agents-${width}x${height}.png`) });
      return { chip: await inReach(page, `${thread} .zc-file-ref`), send: await inReach(page, `${thread} .zc-send`) };
    });
  },

  async peek(browser, width, height) {
    return inWindow(await openPage(browser, width, height, `${url}/d/${book}/c/c2`), "peek", width, height, async (page) => {
      const thread = openThread("c2");
      const controls = [`${thread} .zc-file-ref`, `${thread} textarea`, `${thread} .zc-send`, `${panel} .zc-close`, ".peek-close"];
      const found = { chip_pressed: await peekOpenedByChip(page, thread) };
      await drawn(page);
      found.covered = await outOfReach(page, controls);
      await page.screenshot({ path: join(shots, `panel-reach-peek-opened-${width}x${height}.png`) });
      await stored(page, (reading) => reading.conversation === "c2" && reading.peek?.comment === "c2", "the peek reported");
      await page.reload();
      await page.waitForSelector(`${thread} .zc-file-ref`, { timeout: 30000 });
      await page.waitForSelector(".peek-panel:not([hidden]) .peek-text", { timeout: 30000 });
      await drawn(page);
      await page.evaluate(() => window.scrollTo(0, 0));
      await drawn(page);
      // The session's steps stand above the page, beside the panel where it stands
      // beside it (narrower, the sheet covers the page and them).
      const start = '.session-step[data-step="start-agent"]';
      found.covered_after_reload = await outOfReach(page, beside(width) ? [start, ...controls] : controls);
      await leaveNoPeek(page);
      return found;
    });
  },

  async all(browser, width, height) {
    return inWindow(await openPage(browser, width, height, `${url}/d/${book}/c/c2`), "all", width, height, async (page) => {
      const thread = openThread("c2");
      const found = { chip_pressed: await peekOpenedByChip(page, thread) };
      await page.waitForSelector(".focus-switch:not([hidden])", { timeout: 30000 });
      found.all_pressed = await pressWhereItShows(page, '.focus-choice[data-view="all"]');
      await page.waitForFunction(() => document.documentElement.dataset.focus === undefined, null, { timeout: 30000 });
      await drawn(page);
      // The room each takes in the window, and whether what shows at its middle is its own.
      const room = await page.evaluate(() => {
        const view = document.getElementById("view");
        const text = document.querySelector("#page .page-content").getBoundingClientRect();
        const peek = document.querySelector(".peek-panel").getBoundingClientRect();
        const talk = document.getElementById("conversations").getBoundingClientRect();
        const left = Math.max(0, text.left);
        const right = Math.min(text.right, peek.left);
        const hit = document.elementFromPoint((left + right) / 2, (peek.top + innerHeight) / 2);
        return {
          document: Math.round(right - left),
          document_shows: hit !== null && view.contains(hit) && !hit.closest(".peek-panel"),
          peek: Math.round(Math.min(peek.right, talk.left) - peek.left),
          conversation: Math.round(Math.min(talk.right, innerWidth) - Math.max(talk.left, peek.right)),
        };
      });
      // A text column narrower than this holds a few words a line; the panel's narrowest is 17rem.
      found.document_room = room.document >= 300 && room.document_shows ? true : room;
      found.peek_room = room.peek >= 300 ? true : room;
      found.conversation_room = room.conversation >= 272 ? true : room;
      found.covered = await outOfReach(page, [`${thread} textarea`, `${thread} .zc-send`, ".peek-close", "#page .page-content h1"]);
      await leaveNoPeek(page);
      return found;
    });
  },
};

// "+" beside a block is in reach while the panel shows where the panel stands beside
// the page; three columns of text have room from 1100 px up (at 900 each would keep
// a quarter of the window).
const sizesOf = { new: windowSizes.filter(([width]) => beside(width)), all: windowSizes.filter(([width]) => width > 1100) };

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, part, (width, height) => parts[part](browser, width, height), sizesOf[part]);
