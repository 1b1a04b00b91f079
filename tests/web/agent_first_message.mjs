// "Start an agent…" with a first message on the session's own page, where no document is
// on screen, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, against a running
// zenip server with the stand-in herdr of tests/fakes/herdr-panes: the message opens a
// conversation of the session's first document, which the new agent is given; in a
// session without a document the form says why and starts nothing.
// Usage: node agent_first_message.mjs <web folder> <server url> <session> <book id> <bare session> <herdr scenario folder> <screenshots>
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openNarrowMenu, rpc, until, windowSizes } from "./browser.mjs";
import { pressWhereItShows } from "./reach.mjs";

const [webFolder, url, session, book, bare, scenario, shots] = process.argv.slice(2);

// The pane herdr gives the next agent started: one of its own for each.
function nextPane(pane) {
  writeFileSync(join(scenario, "tab-create.json"), JSON.stringify({ result: { root_pane: { pane_id: pane } } }));
  writeFileSync(join(scenario, `${pane}.json`), JSON.stringify({ result: { agent: { agent: "claude", agent_status: "idle" } } }));
  writeFileSync(join(scenario, `${pane}.screen`), "› ready\n");
}
const prompts = (pane) => (existsSync(join(scenario, `${pane}.prompts`)) ? readFileSync(join(scenario, `${pane}.prompts`), "utf8") : "");
const seen = new Observations();
const wait = { timeout: 30000 };

// The session's page, its form opened from "Start an agent…" and the message typed.
async function typed(page, where, message) {
  await page.goto(`${url}/s/${where}`);
  const step = '.session-step[data-step="start-agent"]';
  await page.waitForSelector(step, { ...wait, state: "attached" });
  await openNarrowMenu(page);
  await page.click(step);
  await page.waitForSelector('.agent-start:not([hidden]) .agent-start-product option[value="claude"]', { ...wait, state: "attached" });
  if (!(await pressWhereItShows(page, ".agent-start:not([hidden]) .agent-start-message"))) throw new Error("the first message's field is covered");
  await page.keyboard.type(message);
  if (!(await pressWhereItShows(page, ".agent-start:not([hidden]) .agent-start-go"))) throw new Error("Start is covered");
}

async function messageKept(width, height, pane) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  try {
    const message = `Read the setup steps (${width}x${height}).`;
    nextPane(pane);
    await page.goto(`${url}/s/${session}`);
    const agents = (await rpc(page, "agent.list", { session })).collaborators.map((one) => one.name);
    await typed(page, session, message);
    await page.waitForFunction(() => !["", "starting…"].includes(document.querySelector(".agent-start-status").textContent), null, wait);
    const said = await page.textContent(".agent-start-status");
    await page.screenshot({ path: join(shots, `agent-first-message-${width}x${height}.png`) });
    const started = (await rpc(page, "agent.list", { session })).collaborators.find((one) => !agents.includes(one.name));
    const thread = /working on (\S+)$/.exec(said)?.[1];
    const opened = (await rpc(page, "comment.list", { document: book })).find((one) => one.id === thread);
    // The agent is told of its conversation in its pane.
    const told = given(started, thread) ? await until(() => prompts(pane).includes(message), "the message pushed to the agent's pane").then(() => true) : false;
    return {
      said: said.replace(started?.name ?? "?", "<agent>").replace(thread ?? "?", "<thread>"),
      given: given(started, thread),
      told,
      body: opened?.body ?? null,
    };
  } finally {
    await context.close();
  }
}

async function refusedWithoutDocument(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  try {
    await typed(page, bare, "Nowhere to go.");
    await page.waitForFunction(() => document.querySelector(".agent-start-status").textContent !== "", null, wait);
    const said = await page.textContent(".agent-start-status");
    await page.screenshot({ path: join(shots, `agent-first-message-refused-${width}x${height}.png`) });
    return {
      said,
      kept: await page.inputValue(".agent-start-message"),
      agents: (await rpc(page, "agent.list", { session: bare })).collaborators.map((one) => one.name),
    };
  } finally {
    await context.close();
  }
}

const given = (started, thread) => started !== undefined && thread !== undefined && started.thread === thread;

const browser = await launch(webFolder);
try {
  for (const [at, [width, height]] of windowSizes.entries()) {
    await seen.step(`message_kept_${width}x${height}`, () => messageKept(width, height, `w1:p${30 + at}`));
    // A phone shows the steps of a session without a document nowhere: nothing can be typed.
    if (width > 390) await seen.step(`refused_${width}x${height}`, () => refusedWithoutDocument(width, height));
  }
} finally {
  await browser.close();
  seen.print();
}
