// The page list of a long book (hundreds of pages in folders) as the server draws it into
// the first page, at 1400, 900 and 390 px, in a browser against a running zenip server:
// with the pages' script held back, only the folders near the open page's row are built
// as rows, the others holding theirs as text the browser does not build (every row is in
// the HTML), and the part of the list in view shows rows only, the open page's among
// them (beside the page, only the runs the list shows laid out); let in, the pages draw the whole list in its place without a pixel of the list
// changing (at 1400 px, where it stands beside the page; in a narrow window it opens
// behind "Pages" at the open page's row); in a window taller than the server reckons
// with, the rows it shows stand built before the pages draw the list, and after. Without any script,
// every row stands built.
// Usage: node served_long_list.mjs <web folder> <server url> <book id> <page> <rows> <screenshots>
import { join } from "node:path";
import { Observations, launch, untilInPage } from "./browser.mjs";

const [webFolder, url, book, key, rowCount, shots] = process.argv.slice(2);
const rows = Number(rowCount);
const seen = new Observations();
const address = `${url}/d/${book}/p/${key}`;
const script = /\/assets\/index-[^/]*\.js$/;
const servedShown = (page) =>
  untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });
const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// The reader turns the wheel over the page list until it stands at its head; true once it
// does (and two frames have followed), else where it stood and what was under the pointer.
const wheelListToHead = async (page) => {
  const list = await page.evaluate(() => {
    const box = document.querySelector(".nav-slot").getBoundingClientRect();
    return { x: box.left + box.width / 2, y: Math.max(box.top, 0) + 200 };
  });
  await page.mouse.move(list.x, list.y);
  await page.mouse.wheel(0, -20000);
  const atHead = await untilInPage(page, () => document.querySelector(".nav-slot").scrollTop === 0, undefined, { what: "the list scrolled to its head" }).then(
    () => true,
    () => page.evaluate(({ x, y }) => ({ scroll: document.querySelector(".nav-slot").scrollTop, at: document.elementFromPoint(x, y)?.outerHTML.slice(0, 100) }), list),
  );
  if (atHead === true) await twoFrames(page);
  return atHead;
};

// The page list's rows: those built as elements, those the HTML holds as text only (in
// the far folders' <noscript>), and whether the part of the list in view shows rows only
// (each point down its middle on a row, a folder's heading or the list's own heading),
// the open page's row among them.
const listLooks = () => {
  const nav = document.querySelector(".nav-slot > nav.book-nav");
  const rowsIn = (root) => root.querySelectorAll('ul.nav-list[data-nav-section="pages"] a.nav-page').length;
  const holder = document.createElement("template");
  holder.innerHTML = [...nav.querySelectorAll("noscript")].map((text) => text.textContent).join("");
  const slot = document.querySelector(".nav-slot");
  const box = slot.getBoundingClientRect();
  let inView = "folded away";
  const away = box.width === 0 || box.right <= 0 || box.left >= innerWidth || getComputedStyle(slot).visibility === "hidden";
  if (!away) {
    const top = Math.max(box.top, document.querySelector(".top-bar").getBoundingClientRect().bottom);
    const bottom = Math.min(box.bottom, innerHeight) - 30;
    const misses = [];
    let current = false;
    for (let y = top + 60; y < bottom; y += 12) {
      const hit = document.elementFromPoint(box.left + box.width * 0.6, y);
      const row = hit?.closest("a.nav-page, summary, .nav-title, .nav-section-heading, .nav-step");
      if (row == null || hit.closest("[data-far]") !== null) misses.push(`${Math.round(y)}: ${hit?.outerHTML.slice(0, 80) ?? "nothing"}`);
      if (row?.matches('[aria-current="page"]')) current = true;
    }
    inView = misses.length === 0 && current ? true : { misses, current };
  }
  return { built: rowsIn(nav), as_text: holder.content.querySelectorAll("a.nav-page").length, in_view: inView, served: nav.dataset.served !== undefined };
};

// The folders' runs laid out beside what the list shows: true once each run the part of
// the list in view meets has its rows laid out (nothing in view only its room), and the
// runs laid out that the list does not show (the runs drawn near the open page's row that
// the window's list cannot show only keep their room, as the far ones do, until the reader
// touches the list; the pages reckon with a row or so more in view than can be, so a run
// that begins just past the view's edge may be laid out). In a narrow window, where the
// list is a drawer, "folded away".
const runsAsShown = () => {
  const slot = document.querySelector(".nav-slot");
  const box = slot.getBoundingClientRect();
  if (box.width === 0 || box.right <= 0 || box.left >= innerWidth || getComputedStyle(slot).visibility === "hidden") return "folded away";
  const top = Math.max(box.top, 0);
  const bottom = Math.min(box.bottom, innerHeight);
  const blank = [];
  const unseen = [];
  for (const run of slot.querySelectorAll(".nav-run[data-run]")) {
    const room = run.getBoundingClientRect();
    const shown = room.bottom > top && room.top < bottom;
    const laidOut = run.firstElementChild?.checkVisibility({ contentVisibilityAuto: true }) === true;
    if (shown && !laidOut) blank.push(run.dataset.run);
    if (!shown && laidOut) unseen.push(run.dataset.run);
  }
  return { shown_laid_out: blank.length === 0 ? true : blank, laid_out_unseen: unseen };
};

// The served page opened with the pages' script held back until `release` is called: the
// list as served (listLooks) and its runs laid out (runsAsShown), once the page is shown.
const openHeld = async (page) => {
  let release;
  const released = new Promise((done) => {
    release = done;
  });
  await page.route(script, async (route) => {
    await released;
    await route.continue();
  });
  await page.goto(address);
  await servedShown(page);
  await twoFrames(page);
  const held = await page.evaluate(`(${listLooks.toString()})()`);
  const laidOut = await page.evaluate(`(${runsAsShown.toString()})()`);
  return { release, held, laidOut };
};

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`served_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        const page = await context.newPage();
        const { release, held, laidOut } = await openHeld(page);
        // The list's room in the window, as the served page has it (the pages' screen
        // takes the served one's place, a new element standing there).
        const clip = await page.evaluate(() => {
          const box = document.querySelector(".nav-slot").getBoundingClientRect();
          const top = Math.max(0, box.top);
          return { x: Math.max(0, box.left), y: top, width: box.width, height: Math.min(box.bottom, innerHeight) - top };
        });
        const wide = width > 900;
        const before = wide ? await page.screenshot({ clip, path: join(shots, `served_long_list_held_${width}.png`) }) : null;
        // Where the open page's row and each folder's run stand in the list, to say what moved.
        const places = () =>
          page.evaluate(() => {
            const slot = document.querySelector(".nav-slot");
            const top = slot.getBoundingClientRect().top;
            const at = (node) => (node === null ? null : Math.round((node.getBoundingClientRect().top - top) * 100) / 100);
            return {
              scroll: slot.scrollTop,
              row: at(slot.querySelector('a.nav-page[aria-current="page"]')),
              runs: [...slot.querySelectorAll(".nav-run[data-run]")].map((run) => Math.round(run.getBoundingClientRect().height * 100) / 100),
              drawn: [...slot.querySelectorAll(".nav-run[data-run]")].map((run) => `${at(run)}/${run.firstElementChild?.checkVisibility({ contentVisibilityAuto: true })}`),
              view: [innerHeight, slot.getBoundingClientRect().top, slot.getBoundingClientRect().height],
            };
          });
        const placedBefore = await places();
        release();
        await page.waitForSelector(".nav-slot > nav.book-nav:not([data-served]) a.nav-page", { state: "attached", timeout: 30000 });
        await twoFrames(page);
        const drawn = await page.evaluate(`(${listLooks.toString()})()`);
        let same = true;
        if (wide) {
          const after = await page.screenshot({ clip, path: join(shots, `served_long_list_${width}.png`) });
          if (!after.equals(before)) same = { before: placedBefore, after: await places() };
        } else {
          // In a narrow window the list opens behind "Pages", at the open page's row.
          await page.click("#top-book button:has-text('Pages')");
          await untilInPage(page, () => {
            const row = document.querySelector('.nav-slot a.nav-page[aria-current="page"]');
            const slot = document.querySelector(".nav-slot");
            if (row === null || slot === null) return false;
            const box = row.getBoundingClientRect();
            const room = slot.getBoundingClientRect();
            // The drawer in its place (it slides in), the row in view in it.
            return room.left >= 0 && box.height > 0 && box.top >= room.top && box.bottom <= Math.min(room.bottom, innerHeight);
          }, undefined, { what: "the open page's row in the opened list" });
          await page.screenshot({ path: join(shots, `served_long_list_${width}.png`) });
        }
        // The reader scrolls the list to its head with the wheel: the rows of the folders
        // drawn far stand there, laid out.
        const scrolledUp = await wheelListToHead(page);
        if (scrolledUp !== true) return { not_scrolled_up: scrolledUp };
        const head = await page.evaluate(() => {
          const slot = document.querySelector(".nav-slot");
          const box = slot.getBoundingClientRect();
          const misses = [];
          for (let y = Math.max(box.top, 0) + 80; y < Math.min(box.bottom, innerHeight) - 30; y += 12) {
            const hit = document.elementFromPoint(box.left + box.width * 0.6, y);
            // Between the sections the list's own room shows; inside a folder's run, rows.
            const row = hit?.closest("a.nav-page, summary, .nav-title, .nav-section-heading, .nav-step, .nav-none");
            if (hit == null || (row == null && hit.closest(".nav-run, ul.nav-list") !== null)) misses.push(`${Math.round(y)}: ${hit?.outerHTML.slice(0, 80) ?? "nothing"}`);
          }
          return misses.length === 0 ? true : misses;
        });
        return {
          // Built near the open page only, every row served.
          some_built: held.built > 0 && held.built < rows ? true : held.built,
          every_row_served: held.built + held.as_text === rows ? true : { built: held.built, as_text: held.as_text },
          in_view: held.in_view,
          runs_laid_out_as_shown: laidOut,
          drawn_whole: !drawn.served && drawn.built === rows && drawn.as_text === 0 ? true : drawn,
          same_pixels: same,
          head_when_scrolled: head,
        };
      } finally {
        await context.close();
      }
    });
  }
  // The reader scrolls the served list before the pages have drawn it (their script held
  // back): the far folders' rows are built from their text, and stand at its head. The
  // text holds the rows bare (no page keys, dragging or steps to come: what a reader
  // without the pages has no use for, in text every load reads); built, each row has
  // them as the rows drawn near the open page's have.
  await seen.step("touched_before_drawn", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    try {
      const page = await context.newPage();
      await page.route(script, () => undefined);
      await page.goto(address);
      await servedShown(page);
      await twoFrames(page);
      const bare = await page.evaluate(() => {
        const holder = document.createElement("template");
        holder.innerHTML = [...document.querySelectorAll(".nav-slot noscript")].map((text) => text.textContent).join("");
        const rows = holder.content.querySelectorAll("a.nav-page").length;
        const hooked = [...holder.content.querySelectorAll("[data-page], [draggable], [data-steps]")].map((node) => node.outerHTML.slice(0, 80));
        return rows > 0 && hooked.length === 0 ? true : { rows, hooked: hooked.slice(0, 3) };
      });
      const scrolledUp = await wheelListToHead(page);
      if (scrolledUp !== true) return { not_scrolled_up: scrolledUp };
      const looks = await page.evaluate(`(${listLooks.toString()})()`);
      const head = await page.evaluate(() => {
        const box = document.querySelector(".nav-slot").getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width * 0.6, Math.min(box.bottom, innerHeight) - 60);
        return hit?.closest("a.nav-page, summary")?.textContent ?? hit?.outerHTML.slice(0, 80) ?? "nothing";
      });
      // Each row's hooks as the server draws them near the open page: its page's key (the
      // address's path), dragging, and its steps to come on its row (the open page's
      // row has its steps already).
      const hooks = await page.evaluate(() => {
        const wrong = [];
        for (const link of document.querySelectorAll('.nav-slot ul.nav-list[data-nav-section="pages"] a.nav-page')) {
          const key = new URL(link.href).pathname.split("/").slice(4).map(decodeURIComponent).join("/");
          const current = link.getAttribute("aria-current") === "page";
          const row = link.parentElement;
          if (link.dataset.page !== key || link.getAttribute("draggable") !== "true" || (!current && row.getAttribute("data-steps") !== "later")) {
            wrong.push(link.outerHTML.slice(0, 100));
          }
        }
        for (const folder of document.querySelectorAll(".nav-slot summary > .nav-folder[data-section]")) {
          if (folder.getAttribute("draggable") !== "true" || folder.parentElement.getAttribute("data-steps") !== "later") wrong.push(folder.outerHTML.slice(0, 100));
        }
        return wrong.length === 0 ? true : { wrong: wrong.length, first: wrong.slice(0, 3) };
      });
      return {
        served: looks.served,
        bare_text: bare,
        every_row_built: looks.built === rows && looks.as_text === 0 ? true : looks,
        row_hooks: hooks,
        row_at_foot: /^Folder [0-9] page|^F[0-9]/.test(head) ? true : head,
      };
    } finally {
      await context.close();
    }
  });
  // A window taller than the server reckons with (it draws the rows a window of 900
  // pixels shows) shows folders it drew far: the head's script builds them from their
  // text before the first frame, so the list in view shows rows only with the pages'
  // script held back, the runs in view laid out; and again once the pages have drawn it.
  for (const [width, height] of [
    [1920, 1080],
    [1400, 2400],
  ]) {
    await seen.step(`tall_window_${height}`, async () => {
      const context = await browser.newContext({ viewport: { width, height } });
      try {
        const page = await context.newPage();
        const { release, held: served, laidOut } = await openHeld(page);
        await page.screenshot({ path: join(shots, `served_long_list_tall_${height}.png`) });
        release();
        await page.waitForSelector(".nav-slot > nav.book-nav:not([data-served]) a.nav-page", { state: "attached", timeout: 30000 });
        await twoFrames(page);
        const looks = await page.evaluate(`(${listLooks.toString()})()`);
        return {
          served_in_view: served.in_view,
          served_every_row: served.built + served.as_text === rows ? true : served,
          served_runs_shown: laidOut.shown_laid_out ?? laidOut,
          in_view: looks.in_view,
        };
      } finally {
        await context.close();
      }
    });
  }
  await seen.step("without_script", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 }, javaScriptEnabled: false });
    try {
      const page = await context.newPage();
      await page.goto(address);
      const looks = await page.evaluate(() => {
        const links = [...document.querySelectorAll(".nav-slot a.nav-page")];
        const last = links.at(-1);
        last?.scrollIntoView();
        return { rows: links.length, last_shown: (last?.getBoundingClientRect().height ?? 0) > 0 };
      });
      return { every_row_built: looks.rows === rows ? true : looks.rows, last_shown: looks.last_shown };
    } finally {
      await context.close();
    }
  });
} finally {
  await browser.close();
}
seen.print();
