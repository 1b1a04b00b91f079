// The human decides an agent's permission requests in a real browser against a running
// zenip server; the agent's half is the real `zenip hook permission-request` and the
// real command line, run here as the stand-in agent tool would in herdr pane w1:p7.
// Prints what each step saw.
// Usage:
//   node permissions.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshot folder>
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, editStoreStopped, launch, ready, rpc, until } from "./browser.mjs";

const [webFolder, firstUrl, book, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const agentEnv = { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p7" };
delete agentEnv.ZENIP_URL;

function cli(...args) {
  const result = spawnSync(zenip, ["--json", ...args], { env: agentEnv, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}

// A command of the stand-in agent, run in the background: its exit code and output.
function background(args, input) {
  const child = spawn(zenip, args, { env: agentEnv });
  let out = "";
  let err = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  child.stderr.on("data", (chunk) => (err += chunk));
  if (input !== undefined) child.stdin.end(input);
  return new Promise((done) => child.on("close", (code) => done({ code, out, err })));
}

// The lead agent of session "plans" joins in pane w1:p7, working in thread c1: written
// into the store while the server is stopped, then the server starts again.
const addLeadAgent = (url) =>
  editStoreStopped({ zenip, env: agentEnv, home, url }, (store) => {
    store.sessions[0].collaborators = [
      { name: "lead", role: "lead", agent: { pane: "w1:p7" }, color: "#CA8A04", thread: "c1", joined_at: "2026-12-17T09:00:00Z" },
    ];
  });

const bashFixture = JSON.stringify({
  session_id: "cc-1",
  hook_event_name: "PermissionRequest",
  tool_name: "Bash",
  tool_input: { command: "npm test", description: "Run the tests" },
  permission_suggestions: [
    { type: "addRules", rules: [{ toolName: "Bash", ruleContent: "npm test:*" }], behavior: "allow", destination: "localSettings" },
  ],
});

await rpc(firstUrl, "comment.add", { document: book, body: "Please run the tests", page: "index", author: "user" });
await addLeadAgent(firstUrl);
const url = firstUrl;

const browser = await launch(webFolder);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  const other = await context.newPage();
  for (const each of [page, other]) {
    await each.goto(`${url}/d/${book}/p/index`);
    await ready(each, "index");
    await each.waitForSelector(".zc-toggle:not([hidden])", { timeout: 30000 });
    if (await each.$eval("#conversations", (panel) => panel.hidden)) await each.click(".zc-toggle");
  }
  const waiting = "#waiting-for-you .zp-request";
  const inThread = '.zc-thread[data-thread="c1"] .zp-request';
  // A decided request leaves the thread's slot of open ones: its notice stands among the
  // messages at the time it was decided (the time itself left off here).
  const decisions = '.zc-thread[data-thread="c1"] .zc-messages > li.zc-notice[data-kind="permission"]';
  const decisionLines = (on) => on.$$eval(decisions, (nodes) => nodes.map((node) => node.textContent.replace(/ · [^·]*$/, "")));
  const decidedIn = async (on, count) => {
    await on.waitForFunction((wanted) => document.querySelectorAll(wanted.decisions).length >= wanted.count, { decisions, count }, { timeout: 30000 });
    return { cards_in_thread: (await on.$$(inThread)).length, notices: await decisionLines(on) };
  };

  let hook;
  await seen.step("request_shown", async () => {
    hook = background(["hook", "permission-request"], bashFixture);
    await page.waitForSelector(waiting, { timeout: 30000 });
    await page.waitForSelector(inThread, { timeout: 30000 });
    return {
      agent: await page.textContent(`${waiting} .zp-agent`),
      tool: await page.textContent(`${waiting} .zp-tool`),
      summary: await page.textContent(`${waiting} .zp-summary`),
      reason: await page.textContent(`${waiting} .zp-reason`),
      fields: await page.$$eval(`${waiting} .zp-fields dd`, (nodes) => nodes.map((node) => node.textContent)),
      buttons: await page.$$eval(`${waiting} .zp-options .zp-option`, (nodes) => nodes.map((node) => node.textContent)),
      main: await page.$$eval(`${waiting} .zp-option.zp-main`, (nodes) => nodes.map((node) => node.textContent)),
      rules: await page.$$eval(`${waiting} .zp-rule`, (nodes) =>
        nodes.map((node) => Array.from(node.children).map((part) => part.textContent)),
      ),
      in_thread: await page.textContent(`${inThread} .zp-tool`),
      heading: await page.textContent("#waiting-for-you h2"),
    };
  });

  // In the conversation as in the waiting list, the first plain option is the main
  // button (filled with the accent) and no other looks like it; a denial keeps its own
  // border. At each width, where the thread shows.
  for (const width of [1400, 900, 390]) {
    await seen.step(`main_in_the_thread_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      if (width < 900 && (await page.isHidden("#conversations"))) await page.click(".zc-toggle");
      await page.locator(`${inThread} .zp-main`).scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `permission-in-thread-${width}.png`) });
      const looks = (card) =>
        page.$$eval(`${card} .zp-options .zp-option`, (nodes) =>
          nodes.map((node) => {
            const style = getComputedStyle(node);
            return { label: node.textContent, main: node.classList.contains("zp-main"), fill: style.backgroundColor, border: style.borderTopColor };
          }),
        );
      const thread = await looks(inThread);
      const list = await looks(waiting);
      const main = thread.find((option) => option.main);
      const accent = await page.evaluate(() => {
        const probe = document.createElement("span");
        probe.style.color = "var(--accent)";
        document.body.append(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      });
      const deny = thread.find((option) => option.label === "Deny");
      return {
        main: main?.label,
        filled_with_the_accent: main?.fill === accent,
        others_differ: thread.filter((option) => !option.main).every((option) => option.fill !== main?.fill),
        as_in_the_list: main?.fill === list.find((option) => option.main)?.fill,
        deny_bordered_as_in_the_list: deny !== undefined && deny.border === list.find((option) => option.label === "Deny")?.border,
      };
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
  if (await page.isHidden("#conversations")) await page.click(".zc-toggle");

  await seen.step("allow_once", async () => {
    await other.waitForSelector(waiting, { timeout: 30000 });
    await page.click(`${waiting} .zp-option[data-option="once"]`);
    const done = await hook;
    return {
      printed: done.out,
      code: done.code,
      stderr: done.err,
      other_page: await decidedIn(other, 1),
      waiting_hidden: await other.$eval("#waiting-for-you", (node) => node.hidden),
    };
  });

  await seen.step("agent_reply_live", async () => {
    const before = await other.$$eval('.zc-thread[data-thread="c1"] .zc-message', (nodes) => nodes.length);
    await other.click('.zc-thread[data-thread="c1"] .zc-heading');
    cli("comment", "reply", "c1", "The tests pass.");
    await other.waitForFunction(
      (count) => document.querySelectorAll('.zc-thread[data-thread="c1"] .zc-message').length > count,
      before,
      { timeout: 30000 },
    );
    return await other.$$eval('.zc-thread[data-thread="c1"] .zc-text', (nodes) => nodes.map((node) => node.textContent));
  });

  await seen.step("deny_with_message", async () => {
    hook = background(["hook", "permission-request"], bashFixture);
    await page.waitForSelector(`#waiting-for-you .zp-request[data-state="open"]`, { timeout: 30000 });
    await page.fill("#waiting-for-you .zp-deny-message", "Use the staging database instead");
    await page.click('#waiting-for-you .zp-option[data-option="deny"]');
    const done = await hook;
    return JSON.parse(done.out).hookSpecificOutput.decision;
  });

  await seen.step("consent_looks_the_same", async () => {
    // The request just denied may still be drawn open for a moment: wait until it is not.
    await page.waitForFunction(() => document.querySelector('#waiting-for-you .zp-request[data-state="open"]') === null, null, { timeout: 30000 });
    const asked = background(["--json", "config", "set", "github.enabled", "true"]);
    const open = '#waiting-for-you .zp-request[data-state="open"]';
    await page.waitForSelector(open, { timeout: 30000 });
    const shown = {
      tool: await page.textContent(`${open} .zp-tool`),
      summary: await page.textContent(`${open} .zp-summary`),
      buttons: await page.$$eval(`${open} .zp-option`, (nodes) => nodes.map((node) => node.textContent)),
    };
    await page.click(`${open} .zp-option[data-option="deny"]`);
    const done = await asked;
    return { ...shown, code: done.code, error: JSON.parse(done.err).error };
  });

  // The card at each width, where the human sees it (the waiting list, or in its thread
  // while the conversations panel covers a narrow window): it fits the window, its
  // reason and fields show (the path is the summary: once), and the decision stays on it.
  for (const width of [1400, 900, 390]) {
    await seen.step(`card_at_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      const hook = spawn(zenip, ["hook", "permission-request"], { env: agentEnv });
      const asked = new Promise((done) => hook.on("close", done));
      hook.stdin.end(
        JSON.stringify({
          session_id: "cc-1",
          hook_event_name: "PermissionRequest",
          tool_name: "Write",
          tool_input: { file_path: `/tmp/notes-${width}.md`, content: "x".repeat(300), description: "Write the notes down" },
        }),
      );
      try {
        // This width's own request: one decided just before may still be drawn open.
        const open = `.zp-request[data-state="open"]:visible:has-text("notes-${width}.md")`;
        const shownCard = await page.waitForSelector(open, { timeout: 30000 });
        const box = await shownCard.evaluate((node) => node.getBoundingClientRect().toJSON());
        const shown = {
          fits: box.left >= 0 && box.right <= width + 0.5,
          reason: await shownCard.$eval(".zp-reason", (node) => node.textContent),
          fields: await shownCard.$$eval(".zp-fields dt", (nodes) => nodes.map((node) => node.textContent)),
          main: await shownCard.$eval(".zp-main", (node) => node.textContent),
          message_field: (await shownCard.$$(".zp-deny-message")).length,
        };
        const id = await shownCard.getAttribute("data-request");
        // Found again at the click, where its button stands in view: the waiting list may
        // draw the card anew meanwhile, or stand folded in the open panel with the card
        // in the thread the one the human sees. Each card of the request is looked at
        // in turn, and the first one whose button shows is pressed.
        const mains = page.locator(`.zp-request[data-request="${id}"][data-state="open"] .zp-main`);
        await until(
          async () => {
            for (const main of await mains.all()) {
              if (!(await main.isVisible())) continue;
              await main.click({ timeout: 5000 });
              return true;
            }
            return false;
          },
          () => `a shown "${shown.main}" of the request ${id}`,
          { timeout: 30000, every: 100, retryErrors: true },
        );
        const answered = await Promise.race([asked, new Promise((done) => setTimeout(() => done(undefined), 30000))]);
        if (answered === undefined) throw new Error("the hook got no answer");
        // The decision stays on the card of the waiting list until the human has read it.
        const card = `#waiting-for-you .zp-request[data-request="${id}"][data-state="decided"]`;
        await page.waitForSelector(card, { state: "attached", timeout: 30000 });
        const decided = await page.textContent(`${card} .zp-decided`);
        const listed = `#waiting-for-you .zp-request[data-request="${id}"] .zp-dismiss`;
        if (await page.isVisible(listed)) {
          await page.click(listed);
          await page.waitForSelector(listed, { state: "detached", timeout: 30000 });
        }
        return { ...shown, decided, in_thread: (await page.$$(`.zc-thread .zp-request[data-request="${id}"]`)).length };
      } finally {
        hook.kill();
      }
    });
  }

  await seen.step("reload_shows_decided", async () => {
    await other.reload();
    await ready(other, "index");
    await other.waitForSelector(".zc-toggle:not([hidden])", { timeout: 30000 });
    if (await other.$eval("#conversations", (panel) => panel.hidden)) await other.click(".zc-toggle");
    await other.waitForSelector(`${decisions}`, { state: "attached", timeout: 30000 });
    return await decidedIn(other, 6);
  });

  // A denial's message being typed when another request comes in: the cards are drawn
  // anew, and the words and the typing stay in the card of their request.
  for (const width of [1400, 900, 390]) {
    await seen.step(`typing_through_another_request_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      const request = (command) =>
        JSON.stringify({ session_id: "cc-1", hook_event_name: "PermissionRequest", tool_name: "Bash", tool_input: { command, description: "Run it" } });
      const shownCard = (command) => `.zp-request[data-state="open"]:visible:has-text("${command}")`;
      const first = background(["hook", "permission-request"], request(`make first-${width}`));
      await page.waitForSelector(`${shownCard(`make first-${width}`)} .zp-deny-message`, { timeout: 30000 });
      // The card stands in the waiting list and in its thread: the human types in the
      // first one they see, and the steps after look in that same list.
      // The waiting list may stand folded in the open panel, so the card in the thread,
      // where the human reads the request, is the one typed in when it stands there.
      const inThread = await page
        .locator(`.zc-thread ${shownCard(`make first-${width}`)} .zp-deny-message`)
        .first()
        .isVisible();
      const list = inThread ? ".zc-thread" : "#waiting-for-you";
      const cardOf = (command) => `${list} ${shownCard(command)}`;
      const field = `${cardOf(`make first-${width}`)} .zp-deny-message`;
      await page.click(field);
      await page.keyboard.type("Not on a Friday");
      const second = background(["hook", "permission-request"], request(`make second-${width}`));
      await page.waitForSelector(cardOf(`make second-${width}`), { timeout: 30000 });
      const kept = await page.$eval(field, (node) => ({ words: node.value, typing_there: document.activeElement === node }));
      await page.screenshot({ path: join(shots, `permission-typing-${width}.png`) });
      await page.keyboard.type(" please");
      await page.click(`${cardOf(`make first-${width}`)} .zp-option[data-option="deny"]`);
      await page.click(`${cardOf(`make second-${width}`)} .zp-option[data-option="deny"]`);
      const [denied] = await Promise.all([first, second]);
      return { ...kept, sent: JSON.parse(denied.out).hookSpecificOutput.decision.message };
    });
  }
} finally {
  await browser.close();
  seen.print();
}
