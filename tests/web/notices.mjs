// A conversation's notices in a browser against a running zenip server, at 1400, 900
// and 390 px: every kind is drawn between the messages by its time in the thread's own
// words ("forwarded" and "learned" under the message they are about), "waits for" in
// a sentence after the agent's name, and "Deliver anyway" only beside a held reply
// newer than the human's last message; pressed, the line says it was delivered.
// The notices are written into the store while the server is stopped: the server's
// own tests show which operation posts which.
// Usage: node notices.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync } from "node:child_process";
import { Observations, editStoreStopped, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });

await rpc(url, "comment.add", { document: book, body: "Please look", page: "index", author: "user" });
cli("comment", "reply", "c1", "First answer");
await rpc(url, "comment.reply", { comment: "c1", body: "Thanks", author: "user" });
cli("comment", "reply", "c1", "Second answer", "--waiting", "the e2e tests");

// Messages a minute apart from 10:00, the notices between them.
await editStoreStopped({ zenip, env, home, url }, (store) => {
  const thread = store.comments.find((comment) => comment.id === "c1");
  const at = (minute, second = 0) => `2026-12-17T10:0${minute}:${String(second).padStart(2, "0")}Z`;
  thread.created_at = at(0);
  thread.replies.forEach((reply, index) => (reply.created_at = at(index + 1)));
  const [r1, , r3] = thread.replies.map((reply) => reply.id);
  const request = (decision) => ({
    id: "p1", collaborator: "claude", tool: "Bash", summary: "npm test", input: { command: "npm test" },
    asked_at: at(3, 1), expires_at: "2026-12-18T10:00:00Z", ...(decision === undefined ? {} : { decision }),
  });
  thread.notices = [
    { kind: "joined", agent: "claude", at: at(0, 10) },
    { kind: "forwarded", agent: "claude", to: "tester", message: "c1", at: at(0, 20) },
    { kind: "withheld", agent: "tester", message: r1, at: at(1, 10) },
    { kind: "left", agent: "tester", at: at(1, 20) },
    { kind: "learned", agent: "", message: thread.replies[1].id, rules: [{ heard: "Jason", correct: "JSON" }], at: at(2, 10) },
    { kind: "redirected", agent: "tester", to: "claude", message: r3, at: at(2, 20) },
    { kind: "withheld", agent: "claude", message: r3, at: at(3, 5) },
    { kind: "permission", agent: "claude", permission: request({ behavior: "allow", label: "Yes", by: "human", at: at(3, 10) }), at: at(3, 10) },
    { kind: "permission", agent: "claude", permission: request({ behavior: "deny", message: "not now", by: "human", at: at(3, 15) }), at: at(3, 15) },
    { kind: "permission", agent: "claude", permission: request({ behavior: "deny", by: "expired", at: at(3, 20) }), at: at(3, 20) },
    { kind: "switched", agent: "claude", change: { setting: "model", from: "opus", to: "sonnet" }, at: at(3, 25) },
    { kind: "switched", agent: "claude", change: { setting: "effort", to: "high", pending: true, by: "lead" }, at: at(3, 30) },
    { kind: "stopped", agent: "claude", change: { by: "lead" }, at: at(3, 35) },
    { kind: "not_switched", agent: "claude", change: { setting: "permission", to: "plan", reason: "the pane is busy" }, at: at(3, 40) },
  ];
});

const browser = await launch(webFolder);
const lines = (page) =>
  page.$$eval(".zc-thread[data-thread='c1'] .zc-messages > li", (items) =>
    items.map((item) =>
      item.classList.contains("zc-message")
        ? [
            `message ${item.querySelector(".zc-text, .zc-markdown")?.textContent?.trim() ?? item.dataset.message}`,
            ...Array.from(item.querySelectorAll(".zc-notice, .zc-rule-notice, .zc-waiting")).map((node) => node.textContent),
          ].join(" | ")
        : `${item.dataset.kind}: ${item.textContent}${item.querySelector(".zc-deliver") === null ? "" : " [button]"}`,
    ),
  );
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 }, timezoneId: "UTC", locale: "en-GB" });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "index");
    await page.waitForSelector(".zc-thread[data-thread='c1'].zc-open .zc-messages li.zc-notice", { timeout: 30000 });
    await seen.step(`lines_${width}`, async () => {
      const shown = await lines(page);
      const box = await page.$eval(".zc-thread[data-thread='c1'] .zc-messages", (node) => node.getBoundingClientRect().toJSON());
      return { shown, fits: box.right <= width + 0.5 };
    });
    if (width === 390) {
      await seen.step("delivered", async () => {
        await page.click(".zc-thread[data-thread='c1'] .zc-deliver");
        await page.waitForSelector(".zc-thread[data-thread='c1'] .zc-held.zc-released", { timeout: 30000 });
        return {
          released: await page.textContent(".zc-thread[data-thread='c1'] .zc-held.zc-released"),
          buttons: (await page.$$(".zc-thread[data-thread='c1'] .zc-deliver")).length,
        };
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
