// The human answers questions blocks in a real browser against a running zenip
// server: a page's block as a form, a draft that survives a reload, the answers sent
// into the page file, a block set aside, a block in an agent's message, and an agent's
// new conversation that asks, then is answered, and one that asks a closed question, at
// 1400, 900 and 390 px.
// Usage:
//   node questions.mjs <web folder> <server url> <book id> <zenip binary> <home>
import { spawnSync } from "node:child_process";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const agentEnv = { ...process.env, ZENIP_HOME: home };
delete agentEnv.ZENIP_URL;

function cli(...args) {
  const result = spawnSync(zenip, ["--json", ...args], { env: agentEnv, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}

const form = (page, key) => page.locator(`[data-block="${key}"] .zq-block`);

const browser = await launch(webFolder);
try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}/p/plan`);
  await ready(page, "plan");
  const key = await page.locator(".zq-slot").first().getAttribute("data-block-key");

  // Whether the message's form was ever missing from the page once the page had done
  // what it does at once (its promises settled, looked at in a task after each change)
  // since watchForms: a thread is drawn again on every change, and a form that waits for
  // the server each time is gone for a moment.
  let formsStayed = false;
  const watchForms = (on) =>
    on.evaluate(() => {
      window.zqWatch?.disconnect();
      window.zqFormsVanished = false;
      window.zqWatch = new MutationObserver(() =>
        setTimeout(() => {
          if (document.querySelector('.zq-block[data-questions="farbe"]') === null) window.zqFormsVanished = true;
        }, 0),
      );
      window.zqWatch.observe(document.body, { childList: true, subtree: true });
    });
  const formsStayedSinceWatched = (on) =>
    on.evaluate(() => {
      window.zqWatch.disconnect();
      return !window.zqFormsVanished;
    });

  await seen.step("form", async () => {
    const block = form(page, key);
    await block.waitFor({ timeout: 30000 });
    return {
      legends: await block.locator("legend").allTextContents(),
      kinds: await block.locator(".zq-option input").evaluateAll((inputs) => inputs.map((input) => input.type)),
      recommended: await block.locator(".zq-recommended input").evaluateAll((inputs) => inputs.map((input) => input.value)),
      fields: await block.locator(".zq-other, .zq-note").count(),
    };
  });

  await seen.step("waiting", async () => {
    await page.waitForSelector("#waiting-for-you:not([hidden]) .zq-waiting-block", { timeout: 30000 });
    const links = await page.locator("#waiting-for-you .zq-waiting-block a").evaluateAll((nodes) =>
      nodes.map((node) => `${node.textContent} ${new URL(node.href).pathname.split("/").pop()}`),
    );
    return { heading: await page.textContent("#waiting-for-you h2"), links: links.sort() };
  });

  await seen.step("draft_after_reload", async () => {
    const block = form(page, key);
    // The form keeps its draft on the server a moment after the last change.
    const kept = page.waitForResponse((response) => {
      const asked = response.request().postData() ?? "";
      return asked.includes('"questions.draft"') && asked.includes("SQLite") && asked.includes("backups");
    });
    await block.locator('input[value="SQLite"]').check();
    await block.locator('[data-question="extras"] .zq-other').fill("backups");
    await kept;
    await page.reload();
    await ready(page, "plan");
    const again = form(page, key);
    await again.waitFor({ timeout: 30000 });
    return {
      checked: await again.locator(".zq-option input:checked").evaluateAll((inputs) => inputs.map((input) => input.value)),
      other: await again.locator('[data-question="extras"] .zq-other').inputValue(),
    };
  });

  await seen.step("sent", async () => {
    const block = form(page, key);
    await block.locator('input[value="Postgres"]').check();
    await block.locator(".zq-send").click();
    const answered = page.locator(`[data-block="${key}"] .zq-block.zq-answered`);
    await answered.waitFor({ timeout: 30000 });
    return {
      state: (await answered.locator(".zq-state").textContent()).startsWith("Answered "),
      answers: await answered.locator("dd").allTextContents(),
    };
  });

  await seen.step("closed_block", async () => {
    cli("comment", "questions", "close", book, "--page", "later", "--reason", "decided elsewhere");
    await page.goto(`${url}/d/${book}/p/later`);
    await ready(page, "later");
    const closed = page.locator(".zq-block.zq-closed");
    await closed.waitFor({ timeout: 30000 });
    const text = await closed.locator(".zq-state").textContent();
    return { closed: text.startsWith("Closed "), reason: text.endsWith(": decided elsewhere") };
  });

  await seen.step("message_block", async () => {
    cli("comment", "add", book, "Pick one.\n\n```questions\nid: farbe\nquestions:\n  - id: color\n    question: Which color?\n    options:\n      - label: Red\n      - label: Blue\n```\n", "--page", "plan");
    await page.goto(`${url}/d/${book}/p/plan`);
    await ready(page, "plan");
    await page.waitForSelector('.zc-thread[data-thread="c1"]', { state: "attached", timeout: 30000 });
    if (await page.isHidden("#conversations")) await page.click(".zc-toggle");
    if ((await page.$('.zc-thread[data-thread="c1"].zc-open')) === null) await page.click('.zc-thread[data-thread="c1"] .zc-heading');
    const block = page.locator('.zq-message-blocks .zq-block[data-questions="farbe"]');
    await block.waitFor({ timeout: 30000 });
    await block.locator('input[value="Blue"]').check();
    await watchForms(page);
    // A reply arriving meanwhile draws the thread again: the pick must survive it.
    cli("comment", "reply", "c1", "While you choose: either works.");
    await page.waitForFunction(() => document.querySelector('.zc-thread[data-thread="c1"]')?.textContent.includes("either works"), null, {
      timeout: 30000,
    });
    await block.locator('input[value="Blue"]:checked').waitFor({ timeout: 30000 });
    formsStayed = await formsStayedSinceWatched(page);
    await block.locator(".zq-send").click();
    await page.waitForSelector('.zq-message-blocks .zq-block.zq-answered[data-questions="farbe"]', { timeout: 30000 });
    return page.locator('.zq-message-blocks .zq-answered dd').allTextContents();
  });

  // A thread is drawn again on every change; the forms of a message whose text did not
  // change are there at once, not only when the server has read the text again.
  await seen.step("message_forms_stay_while_redrawn", async () => {
    await watchForms(page);
    cli("comment", "reply", "c1", "Noted.");
    await page.waitForFunction(() => document.querySelector('.zc-thread[data-thread="c1"]')?.textContent.includes("Noted."), null, {
      timeout: 30000,
    });
    await page.locator('.zq-message-blocks .zq-block.zq-answered[data-questions="farbe"]').waitFor({ timeout: 30000 });
    return { before_the_answer: formsStayed, after_it: await formsStayedSinceWatched(page) };
  });

  // An agent asks in a conversation of its own: the conversation says it waits for the
  // human's answers (not that the agent answered), and once answered the message says
  // it was edited by the answers.
  for (const width of [1400, 900, 390]) {
    await seen.step(`asked_then_answered_${width}`, async () => {
      const asked = cli("comment", "add", book, `Which size?\n\n\`\`\`questions\nid: size${width}\nquestions:\n  - id: size\n    question: Which size?\n    options:\n      - label: Small\n      - label: Large\n\`\`\`\n`, "--page", "plan");
      const at = await (await browser.newContext({ viewport: { width, height: 900 } })).newPage();
      await at.goto(`${url}/d/${book}/c/${asked.id}`);
      const thread = `.zc-thread.zc-open[data-thread="${asked.id}"]`;
      await at.waitForSelector(`${thread} .zc-status-line`, { timeout: 30000 });
      const status = await at.textContent(`${thread} .zc-status-line`);
      const block = at.locator(`${thread} .zq-block[data-questions="size${width}"]`);
      await block.locator('input[value="Large"]').check();
      await block.locator(".zq-send").click();
      await at.waitForSelector(`${thread} .zq-block.zq-answered[data-questions="size${width}"]`, { timeout: 30000 });
      await at.waitForSelector(`${thread} .zc-answered`, { timeout: 30000 });
      const mark = await at.$eval(`${thread} .zc-answered`, (node) => ({
        text: node.textContent,
        fits: node.getBoundingClientRect().right <= (node.closest(".zc-thread")?.getBoundingClientRect().right ?? 0) + 0.5,
      }));
      await at.context().close();
      return { status, mark };
    });
    // A closed question, its answers suggested: it waits for the human's click too.
    await seen.step(`closed_question_${width}`, async () => {
      const asked = cli("comment", "add", book, `Merge it at ${width}?`, "--page", "plan", "--suggest", "Yes, merge it", "--suggest", "Not yet");
      const at = await (await browser.newContext({ viewport: { width, height: 900 } })).newPage();
      await at.goto(`${url}/d/${book}/c/${asked.id}`);
      const thread = `.zc-thread.zc-open[data-thread="${asked.id}"]`;
      await at.waitForSelector(`${thread} .zc-status-line`, { timeout: 30000 });
      const status = await at.textContent(`${thread} .zc-status-line`);
      await at.context().close();
      return status;
    });
  }
} finally {
  await browser.close();
}
seen.print();
