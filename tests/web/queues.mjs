// A queue block in a browser against a running zenip server: the empty queue and the
// unnamed block as the page shows them, then two agents joining over the local socket
// (the real `zenip queue join`), the first one done and the other moving up, live.
// Usage: node queues.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync } from "node:child_process";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const agent = (pane, ...args) =>
  execFileSync(zenip, args, {
    env: { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: pane, CLAUDE_CODE_SESSION_ID: "" },
  });
const line = (page) =>
  page.$$eval('.queue-block[data-queue="merge"] .queue-entry', (nodes) =>
    nodes.map((node) => ({
      agent: node.dataset.agent,
      first: node.classList.contains("first"),
      marked: node.classList.contains("marked"),
      since: node.querySelector(".queue-since") !== null,
      thread: node.querySelector(".queue-thread")?.getAttribute("href") ?? null,
    })),
  );

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}/p/queues`);
  await ready(page, "queues");

  await seen.step("empty", async () => ({
    merge: await page.textContent('.queue-block[data-queue="merge"]'),
    unnamed: await page.textContent(".queue-block .queue-error"),
  }));

  await seen.step("two_joined", async () => {
    agent("w1:p1", "queue", "join", "merge");
    agent("w1:p2", "queue", "join", "merge", "--thread", "c1");
    await page.waitForFunction(
      () => document.querySelectorAll('.queue-block[data-queue="merge"] .queue-entry').length === 2,
      null,
      { timeout: 30000 },
    );
    return line(page);
  });

  await seen.step("done_moves_up", async () => {
    agent("w1:p1", "queue", "done", "merge");
    await page.waitForFunction(
      () => document.querySelectorAll('.queue-block[data-queue="merge"] .queue-entry').length === 1,
      null,
      { timeout: 30000 },
    );
    return line(page);
  });
} finally {
  await browser.close();
}
seen.print();
