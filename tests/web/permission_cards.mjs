// A permission request's card against answers that come late, and against a server
// that asks the desktop app's key of decisions. The page's `session.get` answers are
// held (a route on /api/rpc) until the request they are older than has reached the page
// as an event, round after round; then the stand-in app takes the server's key and the
// page, a browser beside the app, must say where to decide instead of offering buttons
// the server refuses. Prints what each step saw.
// Usage:
//   node permission_cards.mjs <web folder> <server url> <book id> <zenip binary> <home> <stand-in app>
import { spawn, spawnSync } from "node:child_process";
import { Observations, launch, ready, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home, app] = process.argv.slice(2);
const seen = new Observations();
// The stand-in agent, attached to the session in herdr pane w1:p7.
const env = { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p7" };
delete env.ZENIP_URL;
const attached = spawnSync(zenip, ["--json", "attach", "--session", "plans"], { env, encoding: "utf8", timeout: 30000 });
if (attached.status !== 0) throw new Error(`zenip attach: ${attached.stderr}${attached.stdout}`);
const rounds = 8;

// A request of the stand-in agent's hook, waiting in the background for the decision.
function ask(round) {
  const child = spawn(zenip, ["hook", "permission-request"], { env });
  let out = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  child.stdin.end(
    JSON.stringify({
      session_id: "cc-1",
      hook_event_name: "PermissionRequest",
      tool_name: "Bash",
      tool_input: { command: `echo round ${round}`, description: "Say the round" },
    }),
  );
  return new Promise((done) => child.on("close", (code) => done({ code, out })));
}

async function rpc(method, params, key) {
  const headers = { "content-type": "application/json" };
  if (key !== undefined) headers["x-zenip-app-key"] = key;
  const response = await fetch(`${url}/api/rpc`, { method: "POST", headers, body: JSON.stringify({ method, params }) });
  return { status: response.status, body: await response.json() };
}

const browser = await launch(webFolder);
try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  // While `holdMethod` is set, every call of it is answered by the server at once but handed to
  // the page only when the test lets it go.
  let holdMethod;
  const held = [];
  await page.route("**/api/rpc", async (route) => {
    const call = JSON.parse(route.request().postData() ?? "{}");
    if (holdMethod === undefined || call.method !== holdMethod) return route.continue();
    held.push({ route, response: await route.fetch() });
  });
  const open = '#waiting-for-you .zp-request[data-state="open"]';
  const loaded = () => page.evaluate(() => performance.getEntriesByName("zenip-permissions-loaded").length);

  await seen.step("late_answers", async () => {
    const shown = [];
    for (let round = 1; round <= rounds; round += 1) {
      holdMethod = "session.get";
      await page.goto(`${url}/d/${book}/p/index`);
      await ready(page, "index");
      await until(() => held.length > 0, "a session.get held");
      // The request is asked after the held answers were read: they are older.
      const hook = ask(round);
      await page.waitForSelector(open, { timeout: 30000 });
      holdMethod = undefined;
      const before = await loaded();
      for (const { route, response } of held.splice(0)) await route.fulfill({ response });
      await page.waitForFunction((count) => performance.getEntriesByName("zenip-permissions-loaded").length > count, before, {
        timeout: 30000,
      });
      const count = await page.locator(open).count();
      shown.push(count);
      if (count > 0) await page.click(`${open} .zp-option[data-option="deny"]`);
      else {
        // The card went missing: the request is denied without it, so the round ends.
        const asked = (await rpc("session.get", { target: "plans" })).body.result.permissions;
        for (const request of asked.filter((each) => each.decision === undefined)) {
          await rpc("permission.decide", { id: request.id, option: "deny" });
        }
      }
      await hook;
    }
    return shown;
  });

  // The same for the threads: a reload of the document's threads (`document.get`, asked
  // on every thread event) answered at an older cursor than a message already shown.
  await seen.step("late_thread_answers", async () => {
    const cli = (...args) => {
      const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
      if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
      return JSON.parse(result.stdout);
    };
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    await page.waitForFunction(() => performance.getEntriesByName("zenip-threads-loaded").length > 0, null, { timeout: 30000 });
    const shown = [];
    for (let round = 1; round <= 3; round += 1) {
      holdMethod = "document.get";
      cli("comment", "add", book, `First of round ${round}`, "--page", "index");
      await until(() => held.length > 0, "the threads asked again");
      const second = cli("comment", "add", book, `Second of round ${round}`, "--page", "index");
      const thread = `.zc-thread[data-thread="${second.id}"]`;
      await page.waitForSelector(thread, { state: "attached", timeout: 30000 });
      holdMethod = undefined;
      // The first answer held is the oldest: it knows nothing of the second thread.
      const before = await page.evaluate(() => performance.getEntriesByName("zenip-threads-loaded").length);
      const oldest = held.shift();
      await oldest.route.fulfill({ response: oldest.response });
      await page.waitForFunction((count) => performance.getEntriesByName("zenip-threads-loaded").length > count, before, {
        timeout: 30000,
      });
      shown.push(await page.locator(thread).count());
      for (const { route, response } of held.splice(0)) await route.fulfill({ response });
    }
    return shown;
  });

  // The stand-in app asks the server for its key over the local socket, as the app does.
  let key;
  await seen.step("app_took_the_key", async () => {
    const status = (await rpc("status", {})).body.result.app_key_required;
    const taken = spawnSync(app, [], { env: { ...env, ZENIP_TEST_ACT_AS_APP: home }, encoding: "utf8", timeout: 30000 });
    if (taken.status !== 0) throw new Error(`the stand-in app: ${taken.stdout}${taken.stderr}`);
    key = JSON.parse(taken.stdout.split("\n")[0]).result.key;
    return { before: status, after: (await rpc("status", {})).body.result.app_key_required };
  });

  await seen.step("page_and_server_agree", async () => {
    const hook = ask("app");
    await page.waitForSelector(`${open} .zp-elsewhere`, { timeout: 30000 });
    const card = page.locator(open);
    const id = await card.getAttribute("data-request");
    const refused = await rpc("permission.decide", { id, option: "deny" });
    const shown = {
      note: await card.locator(".zp-elsewhere").textContent(),
      buttons: await card.locator(".zp-option").count(),
      server: { status: refused.status, error: refused.body.error },
    };
    // The app decides, with its key, and the agent's hook ends.
    const decided = await rpc("permission.decide", { id, option: "deny" }, key);
    await hook;
    return { ...shown, by_the_app: decided.status };
  });
} finally {
  await browser.close();
  seen.print();
}
