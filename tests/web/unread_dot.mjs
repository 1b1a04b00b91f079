// The unread dot under "when-agents-done" in a browser against a running zenip server:
// an agent (the real `zenip` in a herdr pane) answers a thread while it waits in a queue
// for it, so the thread is unread without a dot; the dot comes, live, once the agent is
// done in the queue. The dot is blue, in the light theme and the dark one, at 1400, 900
// and 390 px.
// Usage: node unread_dot.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, ready, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const agent = (...args) =>
  execFileSync(zenip, args, {
    env: { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p1", CLAUDE_CODE_SESSION_ID: "" },
  });
const thread = '.zc-thread[data-thread="c1"]';
const state = (page) =>
  page.$eval(thread, (node) => ({
    unread: node.classList.contains("zc-unread"),
    dot: node.querySelector(".zc-unread-dot") !== null,
  }));

try {
  agent("attach", "--session", "fixture", "--name", "a");
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}`);
  await ready(page, "index");
  await rpc(page, "comment.add", { document: book, body: "Is this right?", author: "user", page: "index", open_page: true });

  await seen.step("held_while_queued", async () => {
    agent("queue", "join", "merge", "--thread", "c1");
    agent("comment", "reply", "c1", "Checking it after the merge.");
    await page.waitForSelector(`${thread}.zc-unread`, { state: "attached", timeout: 30000 });
    return state(page);
  });

  await seen.step("shown_when_done", async () => {
    agent("queue", "done", "merge");
    await page.waitForSelector(`${thread} .zc-unread-dot`, { state: "attached", timeout: 30000 });
    return state(page);
  });

  // Its colour as drawn, in each theme: blue is a colour whose blue stands well above
  // its red and its green.
  const colours = async (page) => {
    const seenColours = {};
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForFunction((wanted) => document.documentElement.dataset.theme === wanted, scheme);
      const [r, g, b] = await page.$eval(`${thread} .zc-unread-dot`, (dot) => getComputedStyle(dot).backgroundColor.match(/\d+/g).map(Number));
      seenColours[scheme] = b > r + 60 && b > g + 30 ? "blue" : `rgb(${r},${g},${b})`;
    }
    await page.emulateMedia({ colorScheme: "light" });
    return seenColours;
  };
  for (const width of [1400, 900, 390]) {
    await seen.step(`blue_${width}`, async () => {
      const { context, page: wide } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height: 900 });
      // The panel opened by its button, as the human would; opening the thread would read it.
      if (await wide.isHidden("#conversations")) await wide.click(".zc-toggle");
      await wide.waitForSelector(`${thread} .zc-unread-dot`, { timeout: 30000 });
      const found = await colours(wide);
      await screenshotBothThemes(wide, join(shots, `unread-dot-${width}`));
      await context.close();
      return found;
    });
  }
} finally {
  await browser.close();
}
seen.print();
