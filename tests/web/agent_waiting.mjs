// An agent outside herdr in the Agents box, in a browser against a running zenip
// server, at 1400, 900 and 390 px: herdr can report nothing for it, so its row says
// whether it waits with `zenip wait`: "following along" while a wait is on, "not
// waiting" before it and once the wait (and its grace after) has ended; never "unknown".
// Usage: node agent_waiting.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { spawn } from "node:child_process";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const row = '.agent-panel .agent[data-name="outside"]';
const stateIs = (page, text) =>
  page.waitForFunction(([row, text]) => document.querySelector(`${row} .agent-state`)?.textContent === text, [row, text], { timeout: 30000 });
const stateOf = (page) => page.textContent(`${row} .agent-state`);

// `zenip wait` as the agent runs it, outside herdr: it counts as following along while it waits.
function startWait() {
  const env = { ...process.env, ZENIP_HOME: home };
  for (const name of ["ZENIP_URL", "HERDR_ENV", "HERDR_PANE_ID"]) delete env[name];
  const child = spawn(zenip, ["wait", "--session", "fixture", "--timeout", "120000"], { env, stdio: "ignore" });
  return { stop: () => new Promise((done) => (child.exitCode !== null ? done() : (child.once("exit", done), child.kill()))) };
}

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    await page.waitForSelector(".agent-panel:not([hidden])", { timeout: 30000 });
    if ((await page.getAttribute(".agent-panel", "data-folded")) !== null) await page.click(".agent-panel .float-heading button");
    await page.waitForSelector(row, { timeout: 30000 });
    await seen.step(`outside_herdr_${width}`, async () => {
      const shown = [await stateOf(page)];
      const wait = startWait();
      try {
        await stateIs(page, "following along");
        shown.push(await stateOf(page));
      } finally {
        await wait.stop();
      }
      // Once the grace after the wait has passed (once: it takes a quarter of a minute).
      if (width === 1400) {
        await page.waitForFunction((row) => document.querySelector(`${row} .agent-state`)?.textContent === "not waiting", row, { timeout: 40000 });
        shown.push(await stateOf(page));
      }
      return shown;
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
