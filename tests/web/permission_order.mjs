// A decided permission request in a real browser stands where its time puts it among
// the thread's messages and notices, at 1400, 900 and 390 px: read from the screen, the
// message, the agent joining, the decision, the agent's answer and its leaving follow
// one another from top to bottom. The thread is written into the store while the
// server is stopped, with the decided request still among the session's requests.
// Usage: node permission_order.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, editStoreStopped, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });

await rpc(url, "comment.add", { document: book, body: "Please run the tests", page: "index", author: "user" });
cli("comment", "reply", "c1", "The tests pass.");

// Minutes apart, ending shortly before now: the server keeps a decided request for a
// while after its decision, so the page still hears of it.
await editStoreStopped({ zenip, env, home, url }, (store) => {
  const start = Date.now() - 6 * 60000;
  const at = (minutes) => new Date(start + minutes * 60000).toISOString();
  const thread = store.comments.find((comment) => comment.id === "c1");
  thread.created_at = at(0);
  thread.replies[0].created_at = at(3);
  const request = {
    id: "p1", collaborator: "lead", tool: "Bash", summary: "npm test", input: { command: "npm test" }, thread: "c1",
    asked_at: at(1.5), expires_at: at(60), decision: { behavior: "allow", label: "Allow once", by: "human", at: at(2) },
  };
  store.sessions[0].permissions = [request];
  thread.notices = [
    { kind: "joined", agent: "lead", at: at(1) },
    { kind: "permission", agent: "lead", permission: { ...request, input: null }, at: at(2) },
    { kind: "left", agent: "lead", at: at(4) },
  ];
});

// What the thread shows, top to bottom by where each stands on the screen: its
// messages, its notices and any request card drawn in it.
const fromTopToBottom = (page) =>
  page.$$eval(".zc-thread[data-thread='c1'] .zc-messages > li, .zc-thread[data-thread='c1'] .zp-request", (nodes) =>
    nodes
      .filter((node) => node.getClientRects().length > 0)
      .map((node) => ({
        top: node.getBoundingClientRect().top,
        what: node.classList.contains("zp-request")
          ? `card ${node.dataset.state}`
          : node.classList.contains("zc-message")
            ? `message ${node.querySelector(".zc-text, .zc-markdown")?.textContent?.trim()}`
            : node.dataset.kind,
      }))
      .sort((one, other) => one.top - other.top)
      .map((entry) => entry.what),
  );

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "index");
    await page.waitForSelector(".zc-thread[data-thread='c1'].zc-open .zc-messages li.zc-notice[data-kind='left']", { timeout: 30000 });
    // The session's requests are loaded, the decided one among them.
    await page.waitForFunction(() => performance.getEntriesByName("zenip-permissions-loaded").length > 0, null, { timeout: 30000 });
    await seen.step(`order_${width}`, async () => {
      await page.locator(".zc-thread[data-thread='c1']").scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `permission-order-${width}.png`) });
      return await fromTopToBottom(page);
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
