// What stands around a page the server drew into the HTML, at 1400, 900 and 390 px, in a
// browser against a running zenip server: with the pages' script kept from loading, the
// page list (its folders open, the page read marked; folded behind "Pages" in a narrow
// window), the session's tabs (the document's own chosen, two of one title told apart by their
// folders), the theme switch, the book's buttons in the top bar ("On this page" for a
// page with headings), the page's contents beside it and its code, coloured, stand as
// the pages draw them,
// and the top bar says "live" once the server has greeted the channel the page opened;
// and with the script let in, from the first frame that shows the page to the page at
// rest (drawn by the pages, its page list and its tabs drawn), none of them changes:
// the page list the pages draw is the very one the server drew, element for element;
// not its text, not what is chosen or marked, not its place, and they look at rest as
// they looked with no script at all; nor once a channel never greeted has turned the
// connection's word to "connecting" (it keeps the room "live" has); its HTML is read to its end
// with the channel's greeting held back, the page telling the server nothing for it.
// Loaded again at a width, the
// session's row has its height before the first layout, and the pages write nothing
// to the root that it holds already.
// Usage: node served_chrome.mjs <web folder> <server url> <book id> <page> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready, until, untilInPage, untilServedCodeColoured } from "./browser.mjs";

const [webFolder, url, book, key, shots] = process.argv.slice(2);
const seen = new Observations();

// What the reader sees of the top bar and of the contents, as text, choices and places
// (rounded to the half pixel), each part's or null where it stands nowhere.
const chromeLook = () => {
  const place = (node) => {
    if (node === null || node.getClientRects().length === 0) return null;
    const box = node.getBoundingClientRect();
    return [box.left, box.top, box.width, box.height].map((value) => Math.round(value * 2) / 2).join(" ");
  };
  const shown = (node) => node !== null && node.getClientRects().length > 0 && getComputedStyle(node).visibility !== "hidden";
  const bar = document.querySelector("#tabs > .tab-bar");
  // The page list: its rows as they stand (text, the page marked, folded or open, place),
  // or "folded away" where it stands nowhere (a narrow window's closed drawer).
  const list = document.querySelector(".nav-slot > nav.book-nav");
  const listRows = () =>
    [...list.querySelectorAll(".nav-title, .nav-section-heading, summary, a.nav-page, .nav-none")]
      .filter((row) => !(row.tagName === "A" && row.parentElement?.tagName === "SUMMARY") && shown(row))
      .map((row) => `${row.textContent}${row.querySelector(":scope > [aria-current=page]") !== null || row.getAttribute("aria-current") === "page" ? " (open)" : ""}${row.closest("details:not([open])") !== null && row.tagName !== "SUMMARY" ? " (folded)" : ""} @ ${place(row)}`);
  const contents = document.querySelector(".toc-slot > aside.page-toc");
  // The room the columns beside the page may take: they end inside the window, under
  // the top bar and the session's row, from the first frame on.
  const columns = [".nav-slot", ".toc-slot"].map((name) => {
    const column = document.querySelector(`#view .book-screen > ${name}`);
    return column === null ? null : getComputedStyle(column).maxHeight;
  });
  const theme = document.querySelector(".top-bar > .theme-switch");
  return {
    tabs: bar === null ? null : [...bar.children].map((tab) => `${tab.textContent}${tab.getAttribute("aria-selected") === "true" ? " (chosen)" : ""} @ ${place(tab)}`),
    theme: theme === null ? null : `${theme.textContent} ${theme.title} @ ${place(theme)}`,
    book_buttons: [...document.querySelectorAll("#top-book button")].filter(shown).map((button) => `${button.textContent} @ ${place(button)}`),
    contents: contents === null ? null : `${[...contents.querySelectorAll("a")].map((link) => `${link.textContent}${link.getAttribute("aria-current") === "true" ? " (read)" : ""}`).join(" | ")} @ ${place(contents)}`,
    page_list: list === null ? null : shown(list) && place(list) !== null ? listRows() : "folded away",
    columns,
    // The page's code blocks as they stand: coloured or not, their classes, their markup
    // and the colour of their first coloured word.
    code: [...document.querySelectorAll("#view article.page pre > code")].map((code) => {
      const word = code.querySelector("span[class]");
      return `${code.dataset.highlighted === "yes" ? "coloured" : "plain"} ${code.className} ${word === null ? "" : getComputedStyle(word).color} ${code.innerHTML}`;
    }),
  };
};

// Every change of that look, frame by frame, from the first frame that shows the page
// (read once each frame's rendering is done).
const watch = (lookSource) => {
  const look = new Function(`return (${lookSource})();`);
  window.zenipChromeLooks = [];
  let before = "";
  const frame = () => {
    setTimeout(() => {
      const article = document.querySelector("#view article.page");
      if (document.readyState === "loading" || article === null || getComputedStyle(article).visibility === "hidden") return;
      const now = JSON.stringify({ served: article.hasAttribute("data-served"), look: look() });
      if (now === before) return;
      before = now;
      window.zenipChromeLooks.push(JSON.parse(now));
    });
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

// Every write to the root's attributes from the start of a load, as it came: the
// attribute, its value before and after, and whether the mark after the server's page
// had been read yet (before it, the document has not been laid out).
const watchRoot = () => {
  window.zenipRootWrites = [];
  const names = ["style", "class", "data-theme", "data-page-font", "data-chat-font", "data-motion", "data-ligatures", "data-float-dock"];
  new MutationObserver((records) => {
    const root = document.documentElement;
    const placed = document.getElementById("zenip-placed") !== null;
    const mine = records.filter((record) => record.target === root);
    mine.forEach((record, at) => {
      const next = mine.slice(at + 1).find((later) => later.attributeName === record.attributeName);
      const after = next === undefined ? root.getAttribute(record.attributeName) : next.oldValue;
      window.zenipRootWrites.push({ name: record.attributeName, before: record.oldValue, after, placed });
    });
  }).observe(document, { attributes: true, attributeOldValue: true, subtree: true, attributeFilter: names });
};

await untilServedCodeColoured(url, book, key);

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    let unscripted;
    let servedList;
    await seen.step(`without_script_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        const page = await context.newPage();
        await page.route(/\/assets\/index-[^/]*\.js$/, (route) => route.abort());
        await page.goto(`${url}/d/${book}/p/${key}`);
        await untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });
        // The channel to the server is opened as the page starts, not by the script: once
        // the server has greeted, the top bar says it is live.
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connected", undefined, { what: "the channel greeted" });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await page.screenshot({ path: join(shots, `served_chrome_unscripted_${width}.png`) });
        unscripted = await page.evaluate(`(${chromeLook.toString()})()`);
        const { tabs, theme, book_buttons: bookButtons, contents, page_list: pageList } = unscripted;
        servedList = await page.evaluate(() => document.querySelector(".nav-slot > nav.book-nav")?.outerHTML ?? null);
        return {
          page_list: Array.isArray(pageList) ? pageList.map((row) => row.replace(/ @ .*/, "")) : pageList,
          tabs: tabs?.map((tab) => tab.replace(/ @ .*/, "")) ?? null,
          theme: theme?.replace(/ @ .*/, "") ?? null,
          book_buttons: bookButtons.map((button) => button.replace(/ @ .*/, "")),
          contents: contents?.replace(/ @ .*/, "") ?? null,
          code: unscripted.code.map((block) => block.split(" ")[0]),
          connection: await page.textContent("#connection"),
        };
      } finally {
        await context.close();
      }
    });
    await seen.step(`connecting_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        const page = await context.newPage();
        await page.route(/\/assets\/index-[^/]*\.js$/, (route) => route.abort());
        // A channel that opens and is never greeted: once the page's grace has passed,
        // the top bar says "connecting".
        await page.routeWebSocket(/\/api\/ws$/, () => {});
        await page.goto(`${url}/d/${book}/p/${key}`);
        await untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connecting", undefined, { what: "the grace passed" });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await page.screenshot({ path: join(shots, `served_chrome_connecting_${width}.png`) });
        const connecting = await page.evaluate(`(${chromeLook.toString()})()`);
        const word = await page.textContent("#connection");
        const same = JSON.stringify(connecting) === JSON.stringify(unscripted);
        return { word, same_room: same ? true : { connecting, live: unscripted } };
      } finally {
        await context.close();
      }
    });
    await seen.step(`taken_over_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        await context.addInitScript(watch, chromeLook.toString());
        const page = await context.newPage();
        // The server's greeting is held back until the page's HTML has been read to its
        // end: the HTML waits for nothing of the channel's, and the page tells the
        // server nothing for it, only where it stands (its presence, once greeted).
        const toServer = [];
        const toPage = [];
        let letGo;
        await page.routeWebSocket(/\/api\/ws$/, (socket) => {
          const server = socket.connectToServer();
          let passOn = false;
          letGo = () => {
            passOn = true;
            for (const message of toPage.splice(0)) socket.send(message);
          };
          server.onMessage((message) => {
            if (passOn) socket.send(message);
            else toPage.push(message);
          });
          socket.onMessage((message) => {
            try {
              toServer.push(JSON.parse(message).type);
            } catch {
              toServer.push("not JSON");
            }
            server.send(message);
          });
        });
        await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "commit" });
        await until(() => toPage.length > 0, "the server's greeting held back");
        await untilInPage(page, () => document.readyState !== "loading", undefined, { what: "the page's HTML read to its end while its greeting is held back" });
        const wholeBeforeGreeting = await page.evaluate(() => document.getElementById("zenip-placed") !== null && document.getElementById("connection")?.dataset.state !== "connected");
        letGo();
        await ready(page, key);
        // At rest: the page list drawn, the tabs drawn by the pages from the sessions'
        // list (the session's row no longer the server's), and two frames more.
        await page.waitForSelector(".nav-slot > nav.book-nav:not([data-served]) a.nav-page", { state: "attached", timeout: 30000 });
        await untilInPage(page, () => document.getElementById("session-head")?.dataset.served === undefined, undefined, { what: "the tabs drawn by the pages" });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        await page.screenshot({ path: join(shots, `served_chrome_${width}.png`) });
        const looks = await page.evaluate(() => window.zenipChromeLooks);
        // The list the pages drew is the one the server drew: the same elements with the
        // same attributes (the server's mark and the room kept for runs of rows aside).
        const sameAsServed = await page.evaluate((markup) => {
          if (markup === null) return "none served";
          const holder = document.createElement("template");
          holder.innerHTML = markup;
          const served = holder.content.firstElementChild;
          served.removeAttribute("data-served");
          const drawn = document.querySelector(".nav-slot > nav.book-nav").cloneNode(true);
          for (const run of drawn.querySelectorAll(".nav-run")) run.style.removeProperty("contain-intrinsic-block-size");
          return served.isEqualNode(drawn) ? true : { served: served.outerHTML, drawn: drawn.outerHTML };
        }, servedList);
        // A folder's row, as a page's, has no steps until the pointer or the focus
        // comes to it: the list holds no buttons no one sees.
        const folderSteps = await page.evaluate(() =>
          [...document.querySelectorAll('.nav-slot > nav.book-nav details[data-folder^="section:"] > summary')].map((row) =>
            row.dataset.steps === "later" && row.querySelector(".nav-steps") === null ? "to come" : "drawn",
          ),
        );
        const last = looks.at(-1)?.look;
        return {
          served_first: looks[0]?.served === true,
          drawn_last: looks.at(-1)?.served === false,
          // One look from the first frame on; else each look in turn.
          unchanged: looks.every(({ look }) => JSON.stringify(look) === JSON.stringify(last)) ? true : looks,
          as_without_script: JSON.stringify(last) === JSON.stringify(unscripted) ? true : { without: unscripted, at_rest: last },
          list_as_served: sameAsServed,
          folder_steps: folderSteps,
          // The HTML was read whole with the greeting held back; the page named nothing to the server but where it stands.
          whole_before_greeting: wholeBeforeGreeting,
          page_says: [...new Set(toServer)].sort(),
          live_at_rest: await page.textContent("#connection"),
        };
      } finally {
        await context.close();
      }
    });
    // A second load at the same width: the session's row stands at the height it was
    // measured at from the start, so the document is laid out once for the first frame,
    // not again when the row is measured; and the pages write nothing to the root that
    // it holds already (each write restyles every element).
    await seen.step(`reloaded_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        await context.addInitScript(watchRoot);
        const page = await context.newPage();
        await page.goto(`${url}/d/${book}/p/${key}`);
        await ready(page, key);
        await untilInPage(page, () => document.getElementById("session-head")?.dataset.served === undefined, undefined, { what: "the tabs drawn by the pages" });
        await page.reload();
        await ready(page, key);
        await untilInPage(page, () => document.getElementById("session-head")?.dataset.served === undefined, undefined, { what: "the tabs drawn by the pages again" });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const writes = await page.evaluate(() => window.zenipRootWrites);
        const headHeight = (style) => /--session-head-height:\s*([^;]+)/.exec(style ?? "")?.[1]?.trim() ?? null;
        const headWrites = writes.filter(({ name, before, after }) => name === "style" && headHeight(before) !== headHeight(after));
        return {
          session_head_before_layout: headWrites.length > 0 && headWrites.every(({ placed }) => !placed) ? true : headWrites,
          unchanged_rewrites: writes.filter(({ before, after }) => before === after),
        };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
