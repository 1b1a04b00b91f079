// The floating boxes beside a long page ("On this page" of 30 headings, a request waiting
// for the human, fifteen agents) at 1400x900, 1280x720 and 1920x1080, with the
// conversations panel closed and open. `part` says what is looked at:
//   margin  panel closed: the contents column, "Waiting for you", the Agents box and the
//           conversations' button each stand whole where they show, none over another
//           (their boxes do not meet), each box's heading and the button show at their
//           middle, and a wheel over the Agents box moves its rows
//   panel   panel open: "Waiting for you" stands first in the panel's dock, its heading
//           and its request inside the window, and the Agents box is bounded (its rows
//           scroll inside it)
// Usage: node margin_dock.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshots> <part>
import { join } from "node:path";
import { Observations, launch, openAt, waitingPermissionRequest, windowSizes } from "./browser.mjs";
import { drawn } from "./reach.mjs";

const [webFolder, url, book, zenip, home, shots, part] = process.argv.slice(2);
const seen = new Observations();
const request = waitingPermissionRequest(zenip, home);
// Narrower, the boxes yield to the top bar.
const sizes = windowSizes.filter(([width]) => width > 1100);

async function desk(width, height, panelOpen) {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
  await page.waitForSelector(".zp-waiting .zp-request", { state: "attached", timeout: 30000 });
  await page.waitForFunction(() => document.querySelectorAll(".agent-panel .agent").length >= 15, null, { timeout: 30000 });
  const open = await page.isVisible("#conversations");
  if (open !== panelOpen) await page.click(open ? "#conversations .zc-close" : ".float-dock > .zc-toggle");
  await page.waitForSelector("#conversations", { state: panelOpen ? "visible" : "hidden", timeout: 30000 });
  await page.waitForFunction((place) => document.querySelector(".float-dock")?.dataset.place === place, panelOpen ? "panel" : "margin", { timeout: 30000 });
  // Down the page, where the contents column sticks under the top bar.
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight / 3));
  await drawn(page);
  return { context, page };
}

const parts = {
  margin: async (page) => {
    const found = await page.evaluate(() => {
      const rect = (node) => node.getBoundingClientRect();
      const meets = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
      const named = {
        contents: document.querySelector(".toc-slot"),
        waiting: document.querySelector(".float-dock > .zp-waiting"),
        agents: document.querySelector(".float-dock > .agent-panel"),
        conversations: document.querySelector(".float-dock > .zc-toggle"),
      };
      const overlapping = [];
      const names = Object.keys(named);
      for (let i = 0; i < names.length; i += 1) {
        for (let j = i + 1; j < names.length; j += 1) {
          if (meets(rect(named[names[i]]), rect(named[names[j]]))) overlapping.push(`${names[i]}/${names[j]}`);
        }
      }
      const shows = (node) => {
        const box = rect(node);
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return box.top >= 0 && box.bottom <= innerHeight && hit !== null && node.contains(hit);
      };
      return {
        overlapping,
        agents_heading: shows(named.agents.querySelector(".float-badge")),
        waiting_heading: shows(named.waiting.querySelector(".float-badge")),
        conversations_button: shows(named.conversations),
      };
    });
    // A wheel over the Agents box's rows moves them.
    const rows = await page.$eval(".float-dock > .agent-panel", (box) => {
      const at = box.getBoundingClientRect();
      return { x: at.left + at.width / 2, y: Math.min(at.bottom - 20, at.top + at.height / 2), first: box.querySelector(".agent").getBoundingClientRect().top };
    });
    await page.mouse.move(rows.x, rows.y);
    await page.mouse.wheel(0, 120);
    found.wheel_moves_the_agents = await page
      .waitForFunction((first) => document.querySelector(".float-dock > .agent-panel .agent").getBoundingClientRect().top < first - 1, rows.first, { timeout: 5000 })
      .then(() => true, () => false);
    return found;
  },

  panel: async (page) =>
    page.evaluate(() => {
      const dock = document.querySelector("#conversations .float-dock");
      const boxes = [...dock.children].filter((node) => !node.hidden && node.dataset.box !== undefined);
      const waiting = dock.querySelector(".zp-waiting");
      const agents = dock.querySelector(".agent-panel");
      const heading = waiting.querySelector(".float-badge").getBoundingClientRect();
      const request = waiting.querySelector(".zp-request").getBoundingClientRect();
      const ordered = boxes.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
      return {
        first: ordered[0]?.dataset.box ?? null,
        waiting_in_the_window: heading.top >= 0 && request.bottom <= innerHeight,
        agents_bounded: agents.getBoundingClientRect().height <= innerHeight * 0.4 + 1 && agents.scrollHeight > agents.clientHeight,
      };
    }),
};

const browser = await launch(webFolder);
try {
  for (const [width, height] of sizes) {
    await seen.step(`${part}_${width}x${height}`, async () => {
      const { context, page } = await desk(width, height, part === "panel");
      try {
        return await parts[part](page);
      } finally {
        await page.screenshot({ path: join(shots, `margin-dock-${part}-${width}x${height}.png`) });
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
  await request.end();
}
seen.print();
