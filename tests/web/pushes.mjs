// Pushes in a browser against a running zenip server with the stand-in herdr of
// tests/fakes/herdr-pane: the human's message reaches the agent's pane, the stand-in
// agent's answer shows live, the agent chips show what herdr says and a failed push,
// and a reply held back is delivered by hand. Usage:
//   node pushes.mjs <web folder> <server url> <book id> <zenip binary> <home> <scenario> <herdr log> <fakes>
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home, scenario, herdrLog, fakes] = process.argv.slice(2);
const seen = new Observations();

const inPane = (pane) => {
  const env = { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: pane };
  delete env.ZENIP_URL;
  return env;
};
function cli(pane, ...args) {
  const result = spawnSync(zenip, ["--json", ...args], { env: inPane(pane), encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}
const prompts = () =>
  existsSync(herdrLog)
    ? readFileSync(herdrLog, "utf8")
        .split("\n")
        .filter((line) => line !== "")
        .map((line) => JSON.parse(line))
        .filter((args) => args[1] === "prompt")
    : [];
async function nthPrompt(n) {
  await until(() => prompts().length >= n, `prompt ${n}`);
  return prompts()[n - 1];
}
const chip = (name) => `.agent-panel .agent[data-name="${name}"]`;
const thread = (id) => `.zc-thread[data-thread="${id}"]`;

const browser = await launch(webFolder);
try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  await page.waitForSelector(chip("lead"), { timeout: 30000 });

  await seen.step("pushed", async () => {
    const sent = Date.now();
    await page.evaluate(() => window.zenipMenu("new-conversation"));
    await page.fill(".zc-new-thread textarea", "Please look at the intro");
    await page.click('button:text("Start the conversation")');
    const [, , pane, text] = await nthPrompt(1);
    return {
      pane,
      after_the_window: Date.now() - sent >= 1400,
      head: text.split("\n")[0],
      rules_end: /Cursor \d+\.$/.test(text),
    };
  });

  await seen.step("agent_reply_live", async () => {
    const agent = spawnSync(
      join(fakes, "agent-pane", "agent-pane"),
      [join(scenario, "w1:p1.pane"), zenip, "c1", "Looked at it, the intro is fixed"],
      { env: inPane("w1:p1"), encoding: "utf8", timeout: 30000 },
    );
    if (agent.status !== 0) throw new Error(`the stand-in agent failed: ${agent.stderr}${agent.stdout}`);
    await page.waitForSelector(`${thread("c1")} .zc-message[data-author="agent"]`, { timeout: 30000 });
    return page.textContent(`${thread("c1")} .zc-message[data-author="agent"] .zc-text`);
  });

  await seen.step("chips", async () => {
    writeFileSync(join(scenario, "w1:p1.status"), "blocked");
    await page.waitForFunction((sel) => document.querySelector(sel)?.textContent === "waiting on a dialog",
      `${chip("lead")} .agent-state`, { timeout: 30000 });
    const waiting = await page.textContent(`${chip("lead")} .agent-state`);
    writeFileSync(join(scenario, "w1:p1.status"), "idle");
    writeFileSync(join(scenario, "w1:p1.prompt-error"), '{"error":{"code":"busy","message":"the pane is busy"}}\n');
    await page.waitForFunction((sel) => document.querySelector(sel)?.textContent === "idle",
      `${chip("lead")} .agent-state`, { timeout: 30000 });
    cli("w1:p2", "comment", "reply", "c1", "Tell me when you are done", "--to", "lead");
    await page.waitForSelector(`${chip("lead")} .agent-warning`, { timeout: 30000 });
    rmSync(join(scenario, "w1:p1.prompt-error"));
    return { waiting, warning: await page.textContent(`${chip("lead")} .agent-warning`) };
  });

  await seen.step("held_back", async () => {
    for (const words of ["over to you", "back to you", "and over again"]) {
      cli("w1:p1", "comment", "reply", "c1", words, "--to", "docs");
    }
    const held = `${thread("c1")} .zc-held`;
    await page.waitForSelector(`${held} .zc-deliver`, { timeout: 30000 });
    const notice = (await page.textContent(held)).replace("Deliver anyway", "").trim();
    await page.click(`${held} .zc-deliver`);
    await page.waitForSelector(`${thread("c1")} .zc-held.zc-released`, { timeout: 30000 });
    const note = "held back after agents went back and forth, the human delivered it anyway";
    await until(() => prompts().some((args) => args[3].includes(note)), "the delivered prompt");
    const delivered = prompts().find((args) => args[3].includes(note));
    return {
      notice,
      released: await page.textContent(`${thread("c1")} .zc-held.zc-released`),
      pane: delivered?.[2],
      both: delivered?.[3].includes("back to you") && delivered?.[3].includes("and over again"),
    };
  });
} finally {
  await browser.close();
}
seen.print();
