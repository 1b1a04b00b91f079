// The top bar's connection word on a page the server drew, with the pages' script, at
// 1400 and 390 px. The page comes from a running server, so it says "live" from its
// first frame: reloaded with the channel's greeting held back until that frame is on
// screen, it says "live" in every frame and every change of it; a channel that is
// never greeted says "connecting" once the page's grace has passed; the channel is asked
// for once the page's first frame is on screen; a channel the
// server's side closes says it is lost.
// Usage: node served_connection_word.mjs <web folder> <server url> <book id> <page>
import { Observations, launch, ready, until, untilInPage } from "./browser.mjs";

const [webFolder, url, book, key] = process.argv.slice(2);
const seen = new Observations();

// Every word the connection's element shows, from the start of each load: the one of
// each animation frame and each change between frames once the first frame has come.
// Before it nothing of the document is on screen, and the parser may stop between the
// element and its word when the machine is busy: a change no frame showed.
const watchWord = () => {
  window.zenipWords = [];
  let framed = false;
  const note = () => {
    const word = document.getElementById("connection")?.textContent;
    if (framed && word !== undefined && window.zenipWords.at(-1) !== word) window.zenipWords.push(word);
  };
  new MutationObserver(note).observe(document, { subtree: true, childList: true, characterData: true });
  const frame = () => {
    framed = true;
    note();
    if (document.getElementById("connection") !== null) window.zenipFrames = (window.zenipFrames ?? 0) + 1;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
};

// Each channel the page asks for, noted as it is asked: whether the page's first frame
// had reached the screen by then (its paint timed), or the quarter of a second had
// passed after which a page that draws none asks anyway; and each call the page makes
// of the server, whether a channel had been greeted before it left.
const watchSockets = () => {
  window.zenipSocketsAsked = [];
  window.zenipCallsAfterGreeting = [];
  let greeted = false;
  const Socket = window.WebSocket;
  window.WebSocket = class extends Socket {
    constructor(...args) {
      window.zenipSocketsAsked.push(performance.getEntriesByName("first-paint").length > 0 || performance.now() >= 250);
      super(...args);
      this.addEventListener("message", (frame) => {
        if (typeof frame.data === "string" && frame.data.includes('"hello"')) greeted = true;
      });
    }
  };
  const fetched = window.fetch;
  window.fetch = (address, ...rest) => {
    if (String(address).includes("/api/rpc") && window.zenipCallsAfterGreeting.length < 4) window.zenipCallsAfterGreeting.push(greeted);
    return fetched(address, ...rest);
  };
};

const shown = (page) => untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });
const state = (page) => page.evaluate(() => document.getElementById("connection")?.dataset.state);

const browser = await launch(webFolder);
try {
  for (const width of [1400, 390]) {
    await seen.step(`greeting_late_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        await context.addInitScript(watchWord);
        const page = await context.newPage();
        await page.goto(`${url}/d/${book}/p/${key}`);
        await ready(page, key);
        // Reloaded, each channel's messages from the server are held until the page
        // has put a frame on screen, then let through.
        let held = true;
        const waiting = [];
        await page.routeWebSocket(/\/api\/ws$/, (socket) => {
          const server = socket.connectToServer();
          server.onMessage((message) => (held ? waiting.push(() => socket.send(message)) : socket.send(message)));
        });
        await page.reload({ waitUntil: "commit" });
        await untilInPage(page, () => (window.zenipFrames ?? 0) > 1, undefined, { what: "the reloaded page's frames", polling: "raf" });
        await until(() => waiting.length > 0, "the greeting held back");
        held = false;
        for (const send of waiting.splice(0)) send();
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connected", undefined, { what: "the channel greeted" });
        await shown(page);
        return { words: await page.evaluate(() => window.zenipWords) };
      } finally {
        await context.close();
      }
    });
    // A page the server drew asks for its channel once its first frame is on screen, on
    // its first load and on a reload, and the channel it asked for is greeted before the
    // page's first calls to the server leave: a change their answers leave out is told
    // on the channel.
    await seen.step(`channel_after_first_frame_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        await context.addInitScript(watchSockets);
        const page = await context.newPage();
        const asked = async () => {
          await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connected", undefined, { what: "the channel greeted" });
          await shown(page);
          return page.evaluate(() => ({ sockets: window.zenipSocketsAsked, calls: [...new Set(window.zenipCallsAfterGreeting)] }));
        };
        await page.goto(`${url}/d/${book}/p/${key}`);
        const load = await asked();
        await page.reload();
        return { load, reload: await asked() };
      } finally {
        await context.close();
      }
    });
    await seen.step(`never_greeted_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        await context.addInitScript(watchWord);
        const page = await context.newPage();
        // Channels that open and are never greeted.
        await page.routeWebSocket(/\/api\/ws$/, () => {});
        await page.goto(`${url}/d/${book}/p/${key}`);
        await shown(page);
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connecting", undefined, { what: "the grace passed" });
        return { words: await page.evaluate(() => window.zenipWords) };
      } finally {
        await context.close();
      }
    });
    await seen.step(`closed_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        const page = await context.newPage();
        // The first channel is closed from the server's side once it has greeted; the
        // pages' next one is let through.
        let opened = 0;
        let first;
        await page.routeWebSocket(/\/api\/ws$/, (socket) => {
          opened += 1;
          socket.connectToServer();
          if (opened === 1) first = socket;
        });
        await page.goto(`${url}/d/${book}/p/${key}`);
        await ready(page, key);
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connected", undefined, { what: "the channel greeted" });
        await first.close({ code: 1001, reason: "going away" });
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "closed", undefined, { what: "the channel lost" });
        const lost = await page.textContent("#connection");
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connected", undefined, { what: "the channel greeted again" });
        return { lost, again: await page.textContent("#connection"), state: await state(page) };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
