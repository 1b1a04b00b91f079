// An agent's run in a `progress` block that names it without its agent, in a browser
// against a running zenip server: the human's Stop stops it, and a Stop the server
// refuses (the run ended while the human confirmed) says so in the page.
// Usage: node progress_agent_stop.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <scratch folder>
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home, scratch] = process.argv.slice(2);
const seen = new Observations();
// The agent's own process: a pane of the stand-in herdr.
const env = { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p1", CLAUDE_CODE_SESSION_ID: "" };
delete env.ZENIP_URL;
execFileSync(zenip, ["attach", "--session", "fixture", "--name", "builder"], { env, stdio: "ignore" });
const browser = await launch(webFolder);
const panel = '.progress-run[data-run="e2e"]';
const runs = [];
const run = (script) => {
  const child = spawn(zenip, ["progress", "run", "e2e", "--title", "End-to-end tests", "--", "sh", "-c", script], {
    env,
    stdio: "ignore",
  });
  runs.push(child);
  return new Promise((done) => child.on("close", done));
};
const go = join(scratch, "go");

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}/p/runs`);
  await ready(page, "runs");

  await seen.step("stopped", async () => {
    const ended = run("echo '::progress 1/5 first'; sleep 60");
    await page.waitForSelector(`${panel}[data-state="running"] .progress-stop`, { timeout: 30000 });
    await page.click(`${panel} .progress-stop`);
    await page.click(".step-dialog .step-confirm");
    await page.waitForSelector(`${panel}[data-state="stopped"]`, { timeout: 30000 });
    await ended;
    return page.$eval(panel, (node) => ({
      state: node.dataset.state,
      message: node.querySelector(".progress-message")?.textContent,
      notice: document.querySelector(".step-notice")?.textContent ?? null,
    }));
  });

  await seen.step("refused", async () => {
    const ended = run(`echo '::progress 1/5 first'; while [ ! -f '${go}' ]; do sleep 0.05; done`);
    await page.waitForSelector(`${panel}[data-state="running"] .progress-stop`, { timeout: 30000 });
    await page.click(`${panel} .progress-stop`);
    await page.waitForSelector(".step-dialog .step-confirm", { timeout: 30000 });
    // The run ends while the human reads the question; the Stop then finds none.
    writeFileSync(go, "");
    await ended;
    await page.waitForSelector(`${panel}[data-state="passed"]`, { timeout: 30000 });
    await page.click(".step-dialog .step-confirm");
    await page.waitForSelector(".step-notice", { timeout: 30000 });
    return {
      state: await page.getAttribute(panel, "data-state"),
      notice: await page.textContent(".step-notice"),
    };
  });
} finally {
  for (const child of runs) child.kill();
  await browser.close();
}
seen.print();
