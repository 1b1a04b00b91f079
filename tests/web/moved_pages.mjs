// After a page and then its folder are moved in a browser, at 1400, 900 and 390 px,
// the pages ask for nothing by an old name: no call is refused and the console stays
// clean while the page follows the moves and the reader goes on to another page.
// Then the page shown is deleted on disk: it says the book has no such page, again
// without asking for it.
// Last, a page moved from its menu whose answer and the server's word of its new key
// come only after the page heard of the change on disk and read the book's outline
// anew: the page stays shown until they come, not asked for by its old key.
// Usage: node moved_pages.mjs <web folder> <server url> <book id at 1400> <at 900> <at 390>
//        <book id told late> <book folder at 1400> <at 900> <at 390> <told late>
import { unlinkSync } from "node:fs";
import {
  Observations,
  drawnAfterChange,
  eventCursor,
  launch,
  pathOf,
  ready,
  releaseHeld,
  rpc,
  traceCalls,
  traceChannel,
  openNarrowMenu,
  until,
} from "./browser.mjs";

const [webFolder, url, ...rest] = process.argv.slice(2);
const books = rest.slice(0, 4);
const folders = rest.slice(4, 8);
const seen = new Observations();
// What the page was refused (status, method and page of each call) and the errors it
// logged, as they come.
function heardRefusals(page) {
  const refused = [];
  const errors = [];
  page.on("response", async (response) => {
    if (response.status() < 400) return;
    const asked = response.request().postData() ?? "";
    const call = asked === "" ? undefined : JSON.parse(asked);
    refused.push(call === undefined ? `${response.status()} ${response.url()}` : `${response.status()} ${call.method} ${call.params?.page ?? ""}`.trim());
  });
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  return { refused, errors };
}

const browser = await launch(webFolder);
const summaryOf = (id) => `.book-nav details[data-folder="section:${id}"] > summary`;

// Opens the page list where a narrow window keeps it in a drawer.
const openList = async (page) => {
  const closed = await page.evaluate(() => document.querySelector(".book-screen")?.dataset.drawer !== "open");
  if (closed && (await page.isVisible(".nav-button"))) await page.click(".nav-button");
};
// Waits until the server holds a reading of `page` for `book`: the pages' last call
// after a page is drawn.
const readAt = (page, book, key) =>
  until(async () => (await rpc(page, "document.get", { target: book })).reading?.page === key, `a reading of ${key}`, { every: 50 });

try {
  for (const [at, width] of [1400, 900, 390].entries()) {
    const book = books[at];
    await seen.step(`quiet_after_moves_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      await traceChannel(context);
      const page = await context.newPage();
      page.setDefaultTimeout(30000);
      const { refused, errors } = heardRefusals(page);
      await page.goto(`${url}/d/${book}/p/guide/usage`);
      await ready(page, "guide/usage");
      await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

      // The page moved into another folder from its own menu.
      let since = await eventCursor(page);
      await openNarrowMenu(page);
      await page.click('.page-menu [data-step="Move…"]');
      await page.click('.move-dialog [data-move-to="reference"]');
      await ready(page, "reference/usage");
      await drawnAfterChange(page, since);

      // Its folder moved into the other one from the folder's menu.
      await openList(page);
      since = await eventCursor(page);
      await page.hover(summaryOf("reference"));
      await page.click(`${summaryOf("reference")} [data-folder-more="reference"]`);
      await page.click(`${summaryOf("reference")} [data-folder-move="reference"]`);
      await page.fill(".folder-dialog .step-name", "guide");
      await page.click(".folder-dialog .step-confirm");
      await ready(page, "guide/reference/usage");
      await drawnAfterChange(page, since);
      await readAt(page, book, "guide/reference/usage");

      // The reader goes on to a page beside it in the list.
      await openList(page);
      await page.click('.book-nav a.nav-page[data-page="guide/reference/diagrams"]');
      await ready(page, "guide/reference/diagrams");
      await readAt(page, book, "guide/reference/diagrams");
      const path = pathOf(page).split("/p/")[1];

      // The file of the page shown deleted outside zenip.
      unlinkSync(`${folders[at]}/guide/reference/diagrams.md`);
      await page.waitForSelector('#page[data-state="failed"][data-page="guide/reference/diagrams"]');
      const shown = await page.textContent("#page .failure");
      await context.close();
      return { path, refused, errors, shown };
    });
  }
  await seen.step("quiet_while_a_move_is_told_late", async () => {
    const book = books[3];
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    await traceChannel(context);
    await traceCalls(context);
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    const { refused, errors } = heardRefusals(page);
    // The server's word of the new key held back until let go.
    let holding = true;
    const held = [];
    await page.routeWebSocket(/\/api\/ws$/, (socket) => {
      const server = socket.connectToServer();
      server.onMessage((message) => {
        if (holding && String(message).includes('"page_renamed"')) held.push(() => socket.send(message));
        else socket.send(message);
      });
      socket.onMessage((message) => server.send(message));
    });
    // The move's answer held back too, once the server has given it.
    let answered;
    const moveAnswered = new Promise((done) => (answered = done));
    let letAnswerGo;
    const answerGoes = new Promise((done) => (letAnswerGo = done));
    await page.route("**/api/rpc", async (route) => {
      if (JSON.parse(route.request().postData() ?? "{}").method !== "page.move") return route.fallback();
      const response = await route.fetch();
      answered();
      await answerGoes;
      await route.fulfill({ response });
    });
    await page.goto(`${url}/d/${book}/p/guide/usage`);
    await ready(page, "guide/usage");
    await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");
    // The outline the page opened with is drawn: the next one read is the refresh's.
    await page.waitForSelector('.book-nav a.nav-page[data-page="guide/usage"]', { state: "attached" });
    const since = await eventCursor(page);
    await page.evaluate(() => (window.zenipHold = "document.get"));
    await page.click('.page-menu [data-step="Move…"]');
    await page.click('.move-dialog [data-move-to="reference"]');
    await moveAnswered;
    await page.waitForFunction(
      (after) => window.zenipHeard.some((event) => event.kind === "document_changed" && event.seq > after),
      since,
    );
    // The outline read after the change is let go, and whatever the page asks on reading
    // it is answered.
    await releaseHeld(page, "document.get");
    await page.waitForFunction(() => window.zenipDelivered === "document.get");
    await page.waitForFunction(() => window.zenipOnTheWay === 1);
    const kept = await page.evaluate(() => document.querySelector("#page")?.dataset.page);
    await until(() => held.length > 0, "the word of the new key");
    const told = held.length;
    holding = false;
    for (const send of held.splice(0)) send();
    letAnswerGo();
    await ready(page, "reference/usage");
    const path = pathOf(page).split("/p/")[1];
    await context.close();
    return { kept, told, path, refused, errors };
  });
} finally {
  await browser.close();
}
seen.print();
