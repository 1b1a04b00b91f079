// The Agents box in a browser against a running zenip server, at 1400, 900 and 390 px:
// hovering an agent shows, after its tool, model and folder, the pairs it attached with
// `--info`; and while an agent that never attached waits with `zenip wait` (which
// announces itself), a session's pages show someone following along. Usage:
//   node agents_box.mjs <web folder> <server url> <book id> <quiet book id> <zenip binary> <home> <screenshot folder>
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, quietBook, zenip, home, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
delete env.HERDR_ENV;
delete env.HERDR_PANE_ID;
const widths = [
  [1400, 900],
  [900, 900],
  [390, 844],
];

// Unfolds the Agents box where it stands folded (in the top bar).
async function openAgents(page) {
  await page.waitForSelector('.agent-panel:not([hidden])', { state: "attached", timeout: 30000 });
  if (await page.$eval(".agent-panel", (box) => box.dataset.folded !== undefined)) await page.click(".agent-panel .float-badge");
  await page.waitForSelector(".agent-panel:not([data-folded])", { timeout: 30000 });
}

const browser = await launch(webFolder);
let wait;
try {
  for (const [width, height] of widths) {
    await seen.step(`identity_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
      try {
        if (await page.$eval("#conversations", (panel) => !panel.hidden)) await page.click(".zc-close");
        await openAgents(page);
        const row = '.agent-panel .agent[data-name="lead"]';
        await page.hover(`${row} .agent-name`);
        await page.screenshot({ path: join(shots, `agents-box-identity-${width}.png`) });
        const shown = await page.$eval(row, (node) => node.title);
        const lines = shown.split("\n");
        return { tool: lines[0], model: lines[1], told: lines.filter((line) => line.includes("=")) };
      } finally {
        await context.close();
      }
    });
  }

  // An agent outside herdr that never attached waits on the quiet session.
  wait = spawn(zenip, ["wait", "--session", "quiet", "--timeout", "600000"], { env, stdio: "ignore" });
  const waitEnded = new Promise((done) => wait.on("close", done));
  for (const [width, height] of widths) {
    await seen.step(`following_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${quietBook}/p/index`, width, { height });
      try {
        await openAgents(page);
        const line = ".agent-panel .agent-follower:not([hidden])";
        await page.waitForSelector(line, { timeout: 30000 });
        await page.screenshot({ path: join(shots, `agents-box-following-${width}.png`) });
        return page.evaluate((selector) => {
          const node = document.querySelector(selector);
          const box = node.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          return { text: node.textContent, seen: hit === node || node.contains(hit) };
        }, line);
      } finally {
        await context.close();
      }
    });
  }
  wait.kill();
  await waitEnded;
} finally {
  if (wait !== undefined && wait.exitCode === null) wait.kill();
  await browser.close();
  seen.print();
}
