// "On this page" beside a long page (twenty headings) while a permission request waits
// for the human and an agent is attached, the conversations panel closed, the page
// scrolled by half the session's row above the book (the column stands lower by the
// half still shown), to its middle and to its end (the column sticks under the top bar,
// the row scrolled away above it). At 1400x900, 1280x720 and 1920x1080 the column
// stands beside the boxes: its visible height ends at a whole entry (no entry cut at its
// edge, also after each wheel over it) and takes every entry that fits above the boxes
// (the room left between its last entry and the dock is less than the next entry's
// height), a wheel over it reaches every entry, each shown at its middle as itself, the
// column and the boxes do not meet, and every heading and control of the boxes shows at
// its middle. At 900x900 and 390x844 the boxes yield to the top bar and "On this page"
// opens from its button, holding the same.
// Usage: node contents_column.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt, waitingPermissionRequest, windowSizes as sizes } from "./browser.mjs";
import { drawn } from "./reach.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
const request = waitingPermissionRequest(zenip, home);
const margin = (width) => width > 1100;

// The entries shown cut, those whose middle shows something else than themselves, the
// boxes (and column) that meet, and the entry left out though it would fit whole between
// the column's last entry and the dock (with a pixel to spare for the rounding of the
// heights the room is worked out from): the one below the last shown, or, with the
// list's last entry shown, the one above the first. What clips an entry is every scrolling box around it and the window.
const look = (page) =>
  page.evaluate(() => {
    const slot = document.querySelector(".toc-slot");
    const links = [...slot.querySelectorAll(".toc-list a")];
    const clip = (node) => {
      let box = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
      for (let up = node.parentElement; up !== null && up !== slot.parentElement; up = up.parentElement) {
        if (getComputedStyle(up).overflowY === "visible") continue;
        const at = up.getBoundingClientRect();
        box = { left: Math.max(box.left, at.left), top: Math.max(box.top, at.top), right: Math.min(box.right, at.right), bottom: Math.min(box.bottom, at.bottom) };
      }
      return box;
    };
    const cut = [];
    const hidden = [];
    const shown = [];
    for (const link of links) {
      const at = link.getBoundingClientRect();
      const room = clip(link);
      const top = Math.max(at.top, room.top);
      const bottom = Math.min(at.bottom, room.bottom);
      if (bottom - top <= 0.5) continue;
      if (bottom - top < at.height - 0.5) cut.push(link.textContent);
      const hit = document.elementFromPoint(at.left + at.width / 2, (top + bottom) / 2);
      if (hit === null || !link.contains(hit)) hidden.push(link.textContent);
      else shown.push(link.textContent);
    }
    const meets = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
    const dock = document.querySelector(".float-dock");
    const overlapping = [];
    const leftOut = [];
    if (dock?.dataset.place === "margin") {
      const whole = links.filter((link) => {
        const at = link.getBoundingClientRect();
        const room = clip(link);
        return at.top >= room.top - 0.5 && at.bottom <= room.bottom + 0.5;
      });
      if (whole.length > 0) {
        const first = links.indexOf(whole[0]);
        const last = links.indexOf(whole[whole.length - 1]);
        const next = links[last + 1] ?? links[first - 1];
        const left = dock.getBoundingClientRect().top - whole[whole.length - 1].parentElement.getBoundingClientRect().bottom;
        if (next !== undefined && left >= next.parentElement.getBoundingClientRect().height + 1) leftOut.push(next.textContent);
      }
      const column = clip(slot.querySelector(".toc-title"));
      const visible = { ...slot.getBoundingClientRect().toJSON(), bottom: Math.min(slot.getBoundingClientRect().bottom, column.bottom) };
      for (const box of dock.children) {
        if (box.getClientRects().length > 0 && meets(visible, box.getBoundingClientRect())) overlapping.push(box.dataset.box ?? box.className);
      }
    }
    return { cut, hidden, shown, overlapping, leftOut };
  });

// The boxes' headings and controls not shown at their middle inside the window.
const boxesHidden = (page) =>
  page.evaluate(() => {
    const controls = [
      ...document.querySelectorAll(
        '.float-dock[data-place="margin"] .float-badge, .float-dock[data-place="margin"] .zp-request button, .float-dock[data-place="margin"] .zp-request textarea, .float-dock[data-place="margin"] .zp-request input, .float-dock[data-place="margin"] > .zc-toggle',
      ),
    ].filter((node) => node.getClientRects().length > 0);
    return controls
      .filter((node) => {
        const at = node.getBoundingClientRect();
        const x = at.left + at.width / 2;
        const y = at.top + at.height / 2;
        const hit = document.elementFromPoint(x, y);
        return x < 0 || y < 0 || x > innerWidth || y > innerHeight || hit === null || !node.contains(hit);
      })
      .map((node) => node.textContent.trim() || node.getAttribute("placeholder") || node.className);
  });

// Wheels over the entries until each in turn shows whole, the column at rest after each
// wheel; what was seen cut or hidden on the way, and the entries never shown.
async function reachEvery(page) {
  const names = await page.$$eval(".toc-slot .toc-list a", (links) => links.map((link) => link.textContent));
  const cut = new Set();
  const hidden = new Set();
  const shown = new Set();
  const leftOut = new Set();
  const note = (now) => {
    now.leftOut.forEach((name) => leftOut.add(name));
    now.cut.forEach((name) => cut.add(name));
    now.hidden.forEach((name) => hidden.add(name));
    now.shown.forEach((name) => shown.add(name));
    return now;
  };
  let now = note(await look(page));
  for (const name of names) {
    for (let wheel = 0; wheel < 40 && !shown.has(name); wheel += 1) {
      const at = await page.evaluate(() => {
        const slot = document.querySelector(".toc-slot");
        const list = slot.querySelector(".toc-list");
        const box = list.getBoundingClientRect();
        const room = slot.getBoundingClientRect();
        const scroller = getComputedStyle(list).overflowY === "visible" ? slot : list;
        // A wheel moves the column, or past its end the page: where neither has further
        // to go, nothing would move and no scroll would end.
        const atEnd = (node) => node.scrollTop + node.clientHeight >= node.scrollHeight - 1;
        if (atEnd(scroller) && atEnd(document.scrollingElement)) return null;
        // Whichever the wheel moves, its scroll's end is heard here (scrollend does not
        // bubble, a listener that captures hears it at every node).
        window.__rested = new Promise((done) => window.addEventListener("scrollend", done, { capture: true, once: true }));
        return { x: box.left + box.width / 2, y: (Math.max(box.top, room.top) + Math.min(box.bottom, room.bottom, innerHeight)) / 2 };
      });
      if (at === null) break;
      await page.mouse.move(at.x, at.y);
      await page.mouse.wheel(0, 50);
      await page.evaluate(() => window.__rested);
      await drawn(page);
      now = note(await look(page));
    }
  }
  return { cut: [...cut], left_out: [...leftOut], unreached: names.filter((name) => !shown.has(name) || hidden.has(name)), overlapping: now.overlapping };
}

const browser = await launch(webFolder);
try {
  for (const [width, height] of sizes) {
    for (const where of ["row", "middle", "end"]) {
      await seen.step(`${where}_${width}x${height}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
        try {
          await page.waitForSelector(".zp-waiting .zp-request", { state: "attached", timeout: 30000 });
          if (await page.isVisible("#conversations")) await page.click("#conversations .zc-close");
          await page.waitForSelector("#conversations", { state: "hidden", timeout: 30000 });
          const place = margin(width) ? "margin" : "bar";
          await page.waitForFunction((place) => document.querySelector(".float-dock")?.dataset.place === place, place, { timeout: 30000 });
          await page.evaluate((where) => {
            const end = document.documentElement.scrollHeight - innerHeight;
            const row = document.getElementById("session-head").getBoundingClientRect().height;
            window.scrollTo(0, { row: Math.round(row / 2), middle: end / 2, end }[where]);
          }, where);
          await drawn(page);
          if (!margin(width)) {
            await page.click(".contents-button");
            await page.waitForSelector(".toc-slot .toc-list", { state: "visible", timeout: 30000 });
            await drawn(page);
          }
          await page.screenshot({ path: join(shots, `contents-column-${where}-${width}x${height}.png`) });
          const first = await look(page);
          const boxes = await boxesHidden(page);
          const reached = await reachEvery(page);
          return { cut_at_first: first.cut.length > 0, cut_after_a_wheel: reached.cut.length > 0, left_out: [...new Set([...first.leftOut, ...reached.left_out])], unreached: reached.unreached, overlapping: [...new Set([...first.overlapping, ...reached.overlapping])], boxes_hidden: boxes };
        } finally {
          await page.screenshot({ path: join(shots, `contents-column-${where}-${width}x${height}-reached.png`) });
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
  await request.end();
}
seen.print();
