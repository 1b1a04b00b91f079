// What the floating boxes, the conversations panel and the peek leave in reach on a page
// with a long "On this page", two agents and a permission request of the agent in herdr
// pane w1:p7 waiting, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: each
// control is found where it shows (the element at its middle is itself, inside the
// window) and pressed there, as a human would. `part` says what is looked at:
//   waiting  the "Waiting for you" box: its heading and its first request
//   marks    a block's conversation number beside the text, under the boxes' margin
//   new      a conversation begun with the "+" beside a paragraph: its field and its
//            "Start the conversation"
//   start    "Start an agent…" of the session: the form's first field, focused
//   peek     a file of a message in the peek next to the conversation, whose reply box,
//            chips and × stay in reach
//   peek_focus  the same with the flag `focus_views` on, and the three focus views
// Usage:
//   node boxes_reach.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshot folder> <part>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, openNarrowMenu, waitingPermissionRequest, windowSizes } from "./browser.mjs";
import { drawn, inReach, outOfReach, pressWhereItShows } from "./reach.mjs";

const [webFolder, url, book, zenip, home, shots, part] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

// The agent in pane w1:p7 asks to run a command; its hook waits for the human's answer
// until the script ends.
const request = waitingPermissionRequest(zenip, home);

// Beside the text there is a margin for the boxes; narrower, they yield to the top bar.
const margin = (width) => width > 1100;

// The home page with the boxes come, the conversations panel and the peek closed.
async function desk(width, height) {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
  await page.waitForSelector(".zp-waiting .zp-request", { state: "attached", timeout: 30000 });
  await page.waitForSelector('.agent-panel .agent[data-name="coder"]', { state: "attached", timeout: 30000 });
  if (await page.isVisible(".peek-close")) await page.click(".peek-close");
  if (await page.isVisible("#conversations .zc-close")) await page.click("#conversations .zc-close");
  await page.waitForSelector("#conversations", { state: "hidden", timeout: 30000 });
  await page.waitForFunction((place) => document.querySelector(".float-dock")?.dataset.place === place, margin(width) ? "margin" : "bar", { timeout: 30000 });
  await drawn(page);
  return { context, page };
}

async function looking(name, width, height, look) {
  const { context, page } = await desk(width, height);
  try {
    return await look(page);
  } finally {
    await page.screenshot({ path: join(shots, `boxes-reach-${name}-${width}x${height}.png`) });
    await context.close();
  }
}

const waiting = "#waiting-for-you";
const heading = `${waiting} .float-badge`;

const parts = {
  // Beside the text, the box's heading and its request show where the dock stands, the
  // contents column above it, and the heading folds the box where it shows; in the top
  // bar its badge opens it as a menu.
  waiting: (page, width) =>
    (async () => {
      const found = {};
      if (!margin(width)) {
        found.badge_pressed = await pressWhereItShows(page, heading);
        await page.waitForSelector(`${waiting}:not([data-folded])`, { timeout: 30000 });
      }
      found.heading = await inReach(page, heading);
      await page.evaluate((waiting) => document.querySelector(`${waiting} .zp-request`).scrollIntoView({ block: "nearest" }), waiting);
      found.request = await inReach(page, `${waiting} .zp-request .zp-agent`);
      found.allow = await inReach(page, `${waiting} .zp-request .zp-option`);
      found.message_field = await inReach(page, `${waiting} .zp-request .zp-deny-message`);
      found.conversations_button = !margin(width) || (await inReach(page, ".float-dock > .zc-toggle"));
      if (margin(width)) {
        await page.evaluate((waiting) => document.querySelector(waiting).scrollIntoView({ block: "nearest" }), waiting);
        found.folded_where_it_shows = (await pressWhereItShows(page, heading)) && (await page.$eval(waiting, (box) => box.dataset.folded !== undefined));
      }
      return found;
    })(),

  // The number of the conversation on paragraph 5, scrolled to where the boxes stand
  // beside the text, opens its conversation where it shows.
  marks: (page) =>
    (async () => {
      const badge = '[data-block="section-5/1"] .zc-badge';
      await page.evaluate((badge) => {
        const dock = document.querySelector(".float-dock");
        const box = dock.getBoundingClientRect();
        const target = dock.dataset.place === "margin" ? box.top + box.height / 2 : innerHeight / 2;
        window.scrollBy(0, document.querySelector(badge).getBoundingClientRect().top - target);
      }, badge);
      await drawn(page);
      const pressed = await pressWhereItShows(page, badge);
      if (pressed) await page.waitForSelector('#conversations:not([hidden]) .zc-thread.zc-open[data-thread="c1"]', { timeout: 30000 });
      return { pressed, opened: pressed };
    })(),

  // The "+" beside paragraph 2 opens the new conversation with its field focused and in
  // view with "Start the conversation"; the question typed there starts it.
  new: (page, width, height) =>
    (async () => {
      const block = page.locator('[data-block="section-2/1"]');
      await block.scrollIntoViewIfNeeded();
      await block.hover();
      await page.click('[data-block="section-2/1"] > .zc-margin');
      const field = "#conversations .zc-new-thread textarea";
      await page.waitForFunction((field) => document.activeElement === document.querySelector(field), field, { timeout: 30000 });
      await drawn(page);
      const send = "#conversations .zc-new-thread .zc-send";
      const found = { focused: true, field: await inReach(page, field), send: await inReach(page, send) };
      await page.screenshot({ path: join(shots, `boxes-reach-new-opened-${width}x${height}.png`) });
      if (found.field && found.send) {
        const text = `Is paragraph 2 clear at ${width}x${height}?`;
        await page.keyboard.type(text);
        found.sent = await pressWhereItShows(page, send);
        await page.waitForFunction((text) => [...document.querySelectorAll("#conversations .zc-thread")].some((node) => node.textContent.includes(text)), text, {
          timeout: 30000,
        });
      }
      return found;
    })(),

  // "Start an agent…" brings the form into view, its first field focused and in reach.
  start: (page) =>
    (async () => {
      await openNarrowMenu(page);
      await page.click('.session-step[data-step="start-agent"]');
      // The form is shown and its field focused at once, when the products have come.
      const first = ".agent-start:not([hidden]) .agent-start-product";
      await page.waitForSelector(first, { state: "attached", timeout: 30000 });
      const focused = await page.evaluate((first) => document.activeElement === document.querySelector(first), first);
      await drawn(page);
      const found = { focused, first_field: await inReach(page, first) };
      // The whole form, none of its fields cut at the box's edge.
      found.fields_cut = await page.evaluate(() => {
        const box = document.querySelector(".agent-panel").getBoundingClientRect();
        return [...document.querySelectorAll(".agent-start:not([hidden]) select, .agent-start:not([hidden]) textarea")]
          .filter((node) => node.getBoundingClientRect().right > box.right + 0.5 || node.getBoundingClientRect().left < box.left - 0.5)
          .map((node) => node.getAttribute("aria-label"));
      });
      found.message_typed = await pressWhereItShows(page, ".agent-start:not([hidden]) .agent-start-message");
      if (found.message_typed) {
        await page.keyboard.type("Read the guide");
        found.message_typed = (await page.inputValue(".agent-start-message")) === "Read the guide";
      }
      return found;
    })(),
};

// The conversation c2 opened by its address, its file pressed where its chip shows: the
// peek stands below the title bar and, where the panel stands beside the page, next to
// it; the address still leads to the conversation. With `focus` (the flag `focus_views`
// on), "Document, conversation and code" shows all three.
async function peekBeside(width, height, focus) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  try {
    await page.goto(`${url}/d/${book}/c/c2`);
    await page.waitForSelector('html[data-shortcuts="ready"]', { state: "attached", timeout: 30000 });
    const thread = '#conversations .zc-thread.zc-open[data-thread="c2"]';
    await page.waitForSelector(`${thread} .zc-file-ref`, { timeout: 30000 });
    if (await page.isVisible(".peek-close")) await page.click(".peek-close");
    await drawn(page);
    const address = new URL(page.url()).pathname;
    const found = { chip_pressed: await pressWhereItShows(page, `${thread} .zc-file-ref`) };
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-text", { timeout: 30000 });
    if (focus) await page.waitForSelector(".focus-switch:not([hidden])", { timeout: 30000 });
    await drawn(page);
    const beside = width >= 860;
    found.address_kept = new URL(page.url()).pathname === address;
    found.below_the_bar = await page.evaluate(
      () => document.querySelector(".peek-panel").getBoundingClientRect().top >= document.querySelector(".top-bar").getBoundingClientRect().bottom - 0.5,
    );
    const bar = ["#top-search", ".theme-switch", "#connection", ...(focus ? ['.focus-choice[data-view="all"]'] : [])];
    found.bar_out_of_reach = [];
    for (const selector of bar) if (!(await inReach(page, selector))) found.bar_out_of_reach.push(selector);
    found.peek_close = await inReach(page, ".peek-close");
    // The conversation beside it: its reply box, its chips and the panel's ×.
    const panel = [`${thread} .zc-file-ref`, `${thread} textarea`, `${thread} .zc-send`, "#conversations .zc-close"];
    const covered = () => outOfReach(page, panel);
    if (beside) found.conversation_covered = await covered();
    if (beside && focus) {
      // All three side by side: the document shows left of the peek.
      found.all_pressed = await pressWhereItShows(page, '.focus-choice[data-view="all"]');
      await page.waitForFunction(() => document.documentElement.dataset.focus === undefined, null, { timeout: 30000 });
      await drawn(page);
      found.all_shows = await page.evaluate(() => {
        const peek = document.querySelector(".peek-panel").getBoundingClientRect();
        const page = document.querySelector("#page .page-content");
        const hit = document.elementFromPoint(peek.left / 2, (peek.top + innerHeight) / 2);
        return {
          document: page !== null && peek.left > 0 && hit !== null && document.getElementById("view").contains(hit),
          conversation: document.querySelector("#conversations").getBoundingClientRect().left >= peek.right - 0.5,
        };
      });
      found.conversation_covered_in_all = await covered();
      await page.screenshot({ path: join(shots, `boxes-reach-peek-all-${width}x${height}.png`) });
    }
    if (beside) {
      // The conversation floating over the page, and beside it again.
      const view = (name) => `#conversations .zc-view-choice[data-view="${name}"]`;
      const viewed = (name) => page.waitForFunction((name) => document.body.dataset.conversationView === name, name, { timeout: 30000 });
      found.floating_pressed = await pressWhereItShows(page, view("floating"));
      if (found.floating_pressed) {
        await viewed("floating");
        await drawn(page);
        found.conversation_covered_floating = await covered();
        await page.screenshot({ path: join(shots, `boxes-reach-peek-floating-${width}x${height}.png`) });
        await page.click(view("sidebar"));
        await viewed("sidebar");
      }
      found.panel_closed_where_it_shows = await pressWhereItShows(page, "#conversations .zc-close");
      if (found.panel_closed_where_it_shows) await page.waitForSelector("#conversations", { state: "hidden", timeout: 30000 });
    }
    return found;
  } finally {
    await page.screenshot({ path: join(shots, `boxes-reach-peek${focus ? "-focus" : ""}-${width}x${height}.png`) });
    await context.close();
  }
}

const browser = await launch(webFolder);
try {
  for (const [width, height] of windowSizes) {
    const peek = part === "peek" || part === "peek_focus";
    const look = peek ? () => peekBeside(width, height, part === "peek_focus") : () => looking(part, width, height, (page) => parts[part](page, width, height));
    await seen.step(`${part}_${width}x${height}`, look);
  }
} finally {
  await browser.close();
  await request.end();
  seen.print();
}
