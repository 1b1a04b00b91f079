// What the pages ask for and load around the first page, at 1400, 900 and 390 px, in a
// browser against a running zenip server, opened on the address of a page with a diagram
// between two others: the pages beside it are fetched ahead, and its outside links
// looked up, only once it stands at rest (its diagram drawn), the diagrams' library is
// asked for beside the pages' script, no icon is asked for, and of the faces of the font packages only the Latin ones
// are loaded for its Latin text, whatever else the pages draw around it (their signs); the
// book's outline is asked for once, however late the pages' script comes, the
// conversations listed from the same answer, and
// what the page asks of the server and its script only once its first frame is on
// screen; its picture is fetched once, no question to the server is asked while the same one is
// on its way, and its code, coloured by the server, fetches no grammar. None of that
// changes when the server tells of another book while the page starts, as a slow
// machine has it: the answers it waits for are held back until the page has heard it.
// The page before it, at rest, has asked for the grammar of the next page's code ahead,
// and a move to it by the page list shows its code coloured in its first frame, as the
// page opened on its own colours it.
// Usage: node first_page_work.mjs <web folder> <server url> <book id> <page> <screenshots> <other book id>
import { join } from "node:path";
import { Observations, launch, ready, rpcOrThrow, traceChannel, until, untilInPage, untilServedCodeColoured } from "./browser.mjs";

const [webFolder, url, book, key, shots, otherBook] = process.argv.slice(2);
const seen = new Observations();

// Every page.get of another page than the one opened and every look-up of links, with
// what stood on screen when it was asked: whether the opened page was drawn and its
// diagrams too.
const watchAsks = (opened) => {
  window.zenipAhead = [];
  window.zenipLookups = [];
  window.zenipOutlines = 0;
  const fetchOf = window.fetch;
  window.fetch = function (input, init) {
    const body = typeof init?.body === "string" ? init.body : "";
    try {
      const { method, params } = JSON.parse(body);
      const article = document.querySelector('#page[data-state="ready"] > article.page');
      const diagrams = article === null ? [] : [...article.querySelectorAll(".diagram")];
      const shown = { drawn: article !== null, diagrams_drawn: diagrams.length > 0 && diagrams.every((place) => place.querySelector("svg") !== null) };
      if (method === "page.get" && params?.page !== opened) window.zenipAhead.push({ page: params.page, ...shown });
      if (method === "link.kinds" || method === "link.unfurl") window.zenipLookups.push({ method, ...shown });
      if (method === "document.get") window.zenipOutlines += 1;
    } catch {}
    return fetchOf.apply(this, arguments);
  };
};

// Every path the page asks for, as the browser's devtools see them (the page's events
// leave out the icon's), and the methods called again with the same text while the
// first call was still on its way.
const watchCalls = async (context, page) => {
  const asked = [];
  const devtools = await context.newCDPSession(page);
  const calls = new Map();
  const twice = new Set();
  devtools.on("Network.requestWillBeSent", ({ requestId, request }) => {
    asked.push(new URL(request.url).pathname);
    if (request.postData === undefined || !request.url.endsWith("/api/rpc")) return;
    if ([...calls.values()].includes(request.postData)) twice.add(JSON.parse(request.postData).method);
    calls.set(requestId, request.postData);
  });
  devtools.on("Network.loadingFinished", ({ requestId }) => calls.delete(requestId));
  devtools.on("Network.loadingFailed", ({ requestId }) => calls.delete(requestId));
  await devtools.send("Network.enable");
  return { asked, twice };
};

await untilServedCodeColoured(url, book, key);
const browser = await launch(webFolder);
// A conversation of the book, listed beside its pages once the conversations are loaded.
const question = "Where does the reading start?";
await rpcOrThrow(url, "comment.add", { document: book, body: question, author: "user", page: key });
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`first_page_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      await context.addInitScript(watchAsks, key);
      const page = await context.newPage();
      const { asked, twice } = await watchCalls(context, page);
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      // Both neighbours and the links' kinds are asked for in the end; what stood drawn
      // when each was asked for.
      await untilInPage(page, () => window.zenipAhead.length >= 2 && window.zenipLookups.length >= 1, undefined, { what: "the neighbours fetched ahead and the links looked up" });
      await untilInPage(page, (text) => performance.getEntriesByName("zenip-threads-loaded").length > 0 && (document.querySelector('.book-nav details[data-folder="conversations"]')?.textContent ?? "").includes(text), question, { what: "the conversation listed" });
      await page.screenshot({ path: join(shots, `first_page_work_${width}.png`) });
      const seenInPage = await page.evaluate(() => ({
        ahead: window.zenipAhead.map((ask) => ask.page).sort(),
        asked_once_at_rest: window.zenipAhead.every((ask) => ask.drawn && ask.diagrams_drawn) ? true : window.zenipAhead,
        links_looked_up_at_rest: window.zenipLookups.every((ask) => ask.drawn && ask.diagrams_drawn) ? true : window.zenipLookups,
        // The diagrams' library was asked for beside the pages' script, before that had
        // come (not once it had run and drawn the page).
        library_beside_script: (() => {
          const entries = performance.getEntriesByType("resource");
          const script = entries.find((entry) => /\/assets\/index-[^/]*\.js$/.test(entry.name));
          const library = entries.find((entry) => /\/assets\/mermaid\.core-[^/]*\.js$/.test(entry.name));
          if (script === undefined || library === undefined) return { script: script?.name ?? null, library: library?.name ?? null };
          return library.startTime <= script.responseEnd ? true : { asked: Math.round(library.startTime), script_came: Math.round(script.responseEnd) };
        })(),
        // The faces of the packages' families (theirs for other scripts than Latin).
        other_faces: [...document.fonts].filter((face) => face.status !== "unloaded" && !face.family.endsWith(" Latin")).map((face) => `${face.family} ${face.style}`),
        // The whole book's answer, the largest the first page reads, came once.
        outline_asked: window.zenipOutlines,
        // What the page asks of the server as it starts, and the pages' script, leave once
        // its first frame has reached the screen (or a quarter of a second after the start,
        // which a tab that draws nothing waits): asked while that frame was drawn, the
        // server's answers and the script's compiling shared the cores with the drawing.
        asked_after_first_paint: (() => {
          const painted = performance.getEntriesByName("first-paint")[0]?.startTime;
          if (painted === undefined) return "no first paint";
          const early = performance
            .getEntriesByType("resource")
            .filter((entry) => entry.name.endsWith("/api/rpc") || /\/assets\/index-[^/]*\.js$/.test(entry.name))
            .filter((entry) => entry.startTime < Math.min(painted, 250));
          return early.length === 0 ? true : early.map((entry) => ({ asked: new URL(entry.name).pathname, at: Math.round(entry.startTime), painted: Math.round(painted) }));
        })(),
      }));
      // Nothing the page has no use for: no icon (answered with the application's HTML).
      // The picture, loaded for the server's drawing of the page, is the very one the
      // pages' drawing shows: fetched once.
      // The page's code came coloured by the server, in the pages' own colours: the
      // highlighter and its grammar are not fetched for it.
      const grammars = asked.filter((path) => /\/assets\/(core|rust)-[^/]*\.js$/.test(path));
      return { ...seenInPage, icon_asked: asked.includes("/favicon.ico"), picture_loaded: asked.filter((path) => path.endsWith("/dot.png")).length, asked_twice: [...twice].sort(), grammars_asked: grammars };
    });
  }
  // The Latin face of the text held back until the page is laid out without it, as on a
  // busy machine: the text is then laid out in the next families of its stack meanwhile,
  // and none of the packages' faces is loaded for its Latin letters (theirs was, the
  // same file under the package's name).
  await seen.step("latin_face_late", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    try {
      let letGo;
      const held = new Promise((done) => (letGo = done));
      await context.route(/plus-jakarta-sans-latin-wght-normal[^/]*\.woff2$/, async (route) => {
        await held;
        await route.continue();
      });
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "domcontentloaded" });
      await untilInPage(page, () => [...document.fonts].some((face) => face.family === "Plus Jakarta Sans Latin" && face.style === "normal" && face.status === "loading"), undefined, { what: "the Latin face asked for" });
      // Two frames laid out while it is on its way.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      letGo();
      await ready(page, key);
      return {
        other_faces: await page.evaluate(() => [...document.fonts].filter((face) => face.status !== "unloaded" && !face.family.endsWith(" Latin")).map((face) => `${face.family} ${face.style}`)),
      };
    } finally {
      await context.close();
    }
  });
  // The server tells of a change in another book while the page starts: a comment
  // added there, heard while the page's first answers (its text and the book's outline)
  // are held back on their way. It changes nothing the page asked, so the outline is
  // still asked for once and no question twice at once.
  for (const width of [1400, 900, 390]) {
    await seen.step(`other_book_heard_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        await context.addInitScript(watchAsks, key);
        await traceChannel(context);
        const page = await context.newPage();
        const { twice } = await watchCalls(context, page);
        let letGo;
        const held = new Promise((done) => (letGo = done));
        const holding = new Set(["page.get", "document.get"]);
        const heldNow = new Set();
        await page.route(/\/api\/rpc$/, async (route) => {
          const method = JSON.parse(route.request().postData() ?? "{}").method;
          if (holding.delete(method)) {
            heldNow.add(method);
            await held;
          }
          await route.continue();
        });
        await page.goto(`${url}/d/${book}/p/${key}`);
        await until(() => heldNow.size === 2, "the page's text and the outline asked for");
        // Greeted, so the change is heard on the channel.
        await untilInPage(page, () => document.getElementById("connection")?.dataset.state === "connected", undefined, { what: "the channel greeted" });
        const { id } = await rpcOrThrow(url, "comment.add", { document: otherBook, body: `Elsewhere at ${width}`, author: "user", page: "index" });
        await untilInPage(page, () => window.zenipHeard.some((event) => event.kind === "comment_added"), undefined, { what: `the comment ${id} in the other book heard` });
        letGo();
        await ready(page, key);
        await untilInPage(page, () => window.zenipAhead.length >= 2, undefined, { what: "the neighbours fetched ahead" });
        await untilInPage(page, (text) => performance.getEntriesByName("zenip-threads-loaded").length > 0 && (document.querySelector('.book-nav details[data-folder="conversations"]')?.textContent ?? "").includes(text), question, { what: "the conversation listed" });
        return { outline_asked: await page.evaluate(() => window.zenipOutlines), asked_twice: [...twice].sort() };
      } finally {
        await context.close();
      }
    });
  }
  // The page read before it, at rest: the page after it has been fetched ahead and the
  // grammar of its code asked for with it, so a move to it draws its code coloured at
  // once, not after a round of fetches for the highlighter.
  await seen.step("next_page_grammar_ahead", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    try {
      const page = await context.newPage();
      // Asked for before any move, or never: a wait in vain says so.
      const grammar = page.waitForRequest(/\/assets\/rust-[^/]*\.js$/, { timeout: 30000 }).then(
        () => true,
        () => false,
      );
      await page.goto(`${url}/d/${book}/p/index`);
      await ready(page, "index");
      const grammarAsked = await grammar;
      // The move to it by the page list: its code stands coloured in the first frame
      // that shows it, and coloured as the page opened on its own is.
      const firstFrame = page.evaluate(
        () =>
          new Promise((done) => {
            const look = () => {
              const code = document.querySelector('#page[data-page="middle"] article.page pre > code');
              if (code === null) requestAnimationFrame(look);
              else done(code.querySelector("span[class^='hljs-']") !== null);
            };
            requestAnimationFrame(look);
          }),
      );
      await page.click('.nav-slot a.nav-page[data-page="middle"]');
      await ready(page, "middle");
      const colouredAtOnce = await firstFrame;
      const colours = (shown) => shown.evaluate(() => document.querySelector('#page[data-page="middle"] article.page pre > code')?.outerHTML);
      const moved = await colours(page);
      const alone = await context.newPage();
      await alone.goto(`${url}/d/${book}/p/middle`);
      await ready(alone, "middle");
      await untilInPage(alone, () => document.querySelector("#page article.page pre > code span[class^='hljs-']") !== null, undefined, { what: "the code of the page opened alone coloured" });
      return { grammar_asked: grammarAsked, coloured_in_first_frame: colouredAtOnce, coloured_as_alone: moved === (await colours(alone)) };
    } finally {
      await context.close();
    }
  });
  // The pages' script comes late, as on a busy machine (held back six seconds on its
  // way): the outline the page asked for as it started is still the one its script
  // takes, not asked for again.
  await seen.step("late_script", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    try {
      await context.addInitScript(watchAsks, key);
      const page = await context.newPage();
      await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
        await new Promise((done) => setTimeout(done, 6000));
        await route.continue();
      });
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      return { outline_asked: await page.evaluate(() => window.zenipOutlines) };
    } finally {
      await context.close();
    }
  });
  // The script comes only after the page has stood a minute on its own, as on a machine
  // busy for that long: the page's own clock is moved on while the script is held back
  // on its way, so every wait the page keeps runs out before the script starts; the
  // outline the page asked for as it started is still the one the script takes.
  await seen.step("script_after_a_minute", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    try {
      await context.addInitScript(watchAsks, key);
      const page = await context.newPage();
      await page.clock.install();
      let scriptAsked;
      const scriptHeld = new Promise((done) => (scriptAsked = done));
      let letScriptGo;
      const scriptGoes = new Promise((done) => (letScriptGo = done));
      await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
        scriptAsked();
        await scriptGoes;
        await route.continue();
      });
      const outlineAsked = page.waitForRequest((request) => request.url().endsWith("/api/rpc") && (request.postData() ?? "").includes('"document.get"'));
      await page.goto(`${url}/d/${book}/p/${key}`);
      await Promise.all([outlineAsked, scriptHeld]);
      await page.clock.fastForward(60000);
      letScriptGo();
      await ready(page, key);
      return { outline_asked: await page.evaluate(() => window.zenipOutlines) };
    } finally {
      await context.close();
    }
  });
} finally {
  await browser.close();
}
seen.print();
