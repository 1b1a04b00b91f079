// A request card in a browser against a running zenip server: its requests and
// environments, Send with the exchange drawn (the private value blanked in what is
// shown), an agent's `zenip http send` arriving live, and Run all stopping at the 404.
// Usage: node requests.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <page file>
import { execFileSync } from "node:child_process";
import { Observations, launch, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home, pageFile] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const row = (key) => `.http-card [data-request="${key}"]`;

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}/p/requests`);
  await ready(page, "requests");
  await page.waitForFunction(() => document.querySelectorAll(".http-card .http-env option").length === 2, null, {
    timeout: 30000,
  });

  await seen.step("card", async () => ({
    titles: await page.$$eval(".http-card .http-title", (nodes) => nodes.map((n) => n.textContent)),
    envs: await page.$$eval(".http-card .http-env option", (nodes) => nodes.map((n) => n.value)),
  }));

  await seen.step("sent", async () => {
    await page.selectOption(".http-card .http-env", "dev");
    await page.click(`${row("login")} .http-send`);
    await page.waitForSelector(`${row("login")} .http-exchange`, { timeout: 30000 });
    await page.waitForSelector('.http-global[data-global="token"]', { state: "attached", timeout: 30000 });
    return {
      globals: await page.$$eval(".http-global", (nodes) => nodes.map((n) => n.dataset.global)),
      status: await page.textContent(`${row("login")} .http-code`),
      tests: await page.textContent(`${row("login")} .http-tests`),
      url_blanked: !(await page.content()).includes("secret-key"),
      private: await page.textContent(".http-card .http-private"),
    };
  });

  await seen.step("agent", async () => {
    execFileSync(zenip, ["http", "send", pageFile, "me", "--env", "dev"], {
      env: { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p9", CLAUDE_CODE_SESSION_ID: "" },
    });
    await page.waitForSelector(`${row("me")} .http-by`, { timeout: 30000 });
    return {
      by: await page.textContent(`${row("me")} .http-by`),
      status: await page.textContent(`${row("me")} .http-code`),
    };
  });

  await seen.step("run_all", async () => {
    const asked = [];
    page.on("request", (request) => {
      try {
        asked.push(JSON.parse(request.postData() ?? ""));
      } catch {
        // no call
      }
    });
    const sendOf = (key) => asked.findIndex((call) => call.method === "http.send" && call.params.request === key);
    await page.click(".http-card .http-run-all");
    await page.waitForSelector(`${row("gone")} .http-exchange`, { timeout: 30000 });
    // A send that has drawn its answer asks for the card's globals, and Run all goes on
    // to the next request in that same turn of the page: once those globals are asked,
    // a send of the next request has been asked too, and is seen before any request the
    // page makes later.
    await until(
      () => sendOf("gone") >= 0 && asked.slice(sendOf("gone")).some((call) => call.method === "http.globals"),
      "the globals asked after the gone request",
    );
    await rpc(page, "status", {});
    return {
      gone: await page.textContent(`${row("gone")} .http-code`),
      never: (sendOf("never") >= 0 ? 1 : 0) + (await page.$$eval(`${row("never")} .http-exchange`, (nodes) => nodes.length)),
    };
  });
} finally {
  await browser.close();
}
seen.print();
