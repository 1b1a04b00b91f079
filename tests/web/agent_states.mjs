// The agents' side in a browser against a running zenip server with the stand-in
// herdr, at 1400, 900 and 390 px: the session's notifier line, an agent's identity on
// hover, its state following herdr live (working, waiting on a dialog, done, idle, and unknown
// where herdr names a state it does not know or none), and
// its pane brought to the front from its row.
// Usage: node agent_states.mjs <web folder> <server url> <book id> <herdr scenario folder>
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, scenario] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const row = '.agent-panel .agent[data-name="claude"]';
const stateIs = (page, text) =>
  page.waitForFunction(([row, text]) => document.querySelector(`${row} .agent-state`)?.textContent === text, [row, text], {
    timeout: 30000,
  });

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    await page.waitForSelector(".agent-panel:not([hidden])", { timeout: 30000 });
    // Narrow windows show the box folded to its badge: the human unfolds it.
    if ((await page.getAttribute(".agent-panel", "data-folded")) !== null) await page.click(".agent-panel .float-heading button");
    await seen.step(`panel_${width}`, async () => {
      await page.waitForSelector(row, { timeout: 30000 });
      const box = await page.$eval(".agent-panel", (node) => node.getBoundingClientRect().toJSON());
      return {
        notifier: await page.textContent(".agent-notifier"),
        // The count the box gives is the agents it lists as attached.
        listed: (await page.$$(".agent-panel .agent")).length,
        badge: await page.textContent(".agent-panel .float-heading button"),
        hover: (await page.getAttribute(row, "title"))?.includes("pane w1:p1") === true,
        fits: box.left >= 0 && box.right <= width + 0.5,
      };
    });
    await seen.step(`live_${width}`, async () => {
      const shown = [];
      for (const [status, word] of [["working", "working"], ["blocked", "waiting on a dialog"], ["done", "done"], ["idle", "idle"]]) {
        writeFileSync(join(scenario, "w1:p1.status"), status);
        await stateIs(page, word);
        shown.push(word);
      }
      // A state herdr does not know, and then none at all (its answer names the agent
      // without a state): neither is the idle shown before.
      writeFileSync(join(scenario, "w1:p1.status"), "unknown");
      await stateIs(page, "unknown");
      shown.push(await page.getAttribute(`${row} .agent-state`, "data-state"));
      writeFileSync(join(scenario, "w1:p1.status"), "idle");
      await stateIs(page, "idle");
      writeFileSync(join(scenario, "w1:p1.json"), JSON.stringify({ result: { agent: { agent: "claude", name: "claude" } } }));
      try {
        await stateIs(page, "unknown");
        shown.push(await page.getAttribute(`${row} .agent-state`, "data-state"));
      } finally {
        rmSync(join(scenario, "w1:p1.json"), { force: true });
      }
      writeFileSync(join(scenario, "w1:p1.status"), "idle");
      await stateIs(page, "idle");
      return shown;
    });
    // The row's "Terminal" asks the server to focus the agent's pane; herdr's log shows it.
    if (width === 1400) {
      await seen.step("terminal", async () => {
        const [response] = await Promise.all([
          page.waitForResponse((answer) => answer.url().endsWith("/api/rpc") && answer.request().postData()?.includes('"session.reveal"'), {
            timeout: 30000,
          }),
          page.click(`${row} .agent-reveal`),
        ]);
        return (await response.json()).result;
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
