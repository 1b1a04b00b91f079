// The unread dot under "when-agents-done" in a browser against a running zenip server:
// an agent (the real `zenip` in a herdr pane) answers a thread while it waits in a queue
// for it, so the thread is unread without a dot; the dot comes, live, once the agent is
// done in the queue.
// Usage: node unread_dot.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync } from "node:child_process";
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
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
} finally {
  await browser.close();
}
seen.print();
