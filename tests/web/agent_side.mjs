// Agents started from the pages and a switch's notice, in a browser against a running
// zenip server with the stand-in herdr of tests/fakes/herdr-panes: a working agent's own
// animation and an agent given a new conversation beside the lead (1400 px), the notice of a switch shown before anything
// is sent (900 px, in the zenip app), and a session's first agent started from the
// session's head while the panel is hidden (390 px).
// Usage: node agent_side.mjs <web folder> <server url> <book id> <empty book id> <herdr scenario folder>
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, rpc, openNarrowMenu } from "./browser.mjs";

const [webFolder, url, book, emptyBook, scenario] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const wait = { timeout: 30000 };
const present = { timeout: 30000, state: "attached" };
const lead = '.agent[data-name="agent"]';
const herdrSays = (status) =>
  writeFileSync(join(scenario, "w1:p8.json"), JSON.stringify({ result: { agent: { agent: "claude", agent_status: status } } }));
const stateIs = (page, word) =>
  page.waitForFunction(([row, text]) => document.querySelector(`${row} .agent-state`)?.textContent === text, [lead, word], wait);
// The panel lies inside the window, unfolded.
const fits = (page) =>
  page.evaluate(() => {
    const box = document.querySelector(".agent-panel").getBoundingClientRect();
    return box.left >= 0 && box.right <= window.innerWidth && box.width > 0;
  });
const unfold = async (page) => {
  if ((await page.getAttribute(".agent-panel", "data-folded")) !== null) await page.click(".agent-panel .float-heading button");
};

try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}`);
  await page.waitForSelector(`.agent-panel ${lead}`, present);
  await unfold(page);

  // Where the maker's desktop app is not installed its animation route answers 404, and
  // a working agent shows the pages' own animation.
  await seen.step("animation", async () => {
    herdrSays("working");
    await stateIs(page, "working");
    const drawn = await page.waitForSelector(`${lead} .agent-animation[data-app]`, wait);
    const shown = await drawn.evaluate((node) => ({ source: node.dataset.source, app: node.dataset.app }));
    herdrSays("idle");
    await stateIs(page, "idle");
    return { ...shown, gone_when_idle: (await page.$(`${lead} .agent-animation`)) === null };
  });

  await seen.step("start_for_a_new_conversation", async () => {
    await page.click(".agent-start-open");
    await page.waitForSelector('.agent-start:not([hidden]) .agent-start-product option[value="claude"]', present);
    await page.fill(".agent-start-message", "Check the steps of the setup page.");
    await page.click(".agent-start-go");
    await page.waitForFunction(() => document.querySelector(".agent-start-status").textContent.includes("working on"), null, wait);
    const said = await page.textContent(".agent-start-status");
    const thread = said.split(" ").at(-1);
    const list = await rpc(page, "agent.list", { session: "fixture" });
    const started = list.collaborators.find((one) => one.name === "claude-1");
    return { said: said.replace(thread, "<thread>"), assigned: started?.thread === thread, fits: await fits(page) };
  });

  // In the zenip app full access may be given: its notice shows before anything is sent.
  await seen.step("notice_before_confirming", async () => {
    const context = await browser.newContext({ viewport: { width: 900, height: 800 }, userAgent: "Mozilla/5.0 zenip-app/1" });
    const inApp = await context.newPage();
    await inApp.goto(`${url}/d/${book}`);
    await inApp.waitForSelector(`.agent-panel ${lead}`, present);
    await unfold(inApp);
    await inApp.click(`${lead} .agent-name`);
    const picker = '.agent-controls[data-agent="agent"] select[data-setting="permission"]';
    await inApp.waitForSelector(picker, wait);
    await inApp.selectOption(picker, "full");
    await inApp.waitForSelector(".agent-notice:not([hidden])", wait);
    const notice = await inApp.textContent(".agent-notice-text");
    const status = await inApp.textContent(".agent-control-status");
    await inApp.click(".agent-notice-cancel");
    const fit = await fits(inApp);
    const after = {
      hidden: await inApp.$eval(".agent-notice", (node) => node.hidden),
      status: await inApp.textContent(".agent-control-status"),
      picked: await inApp.$eval(picker, (node) => node.value),
    };
    await context.close();
    return { notice, sent_before: status !== "", after, fits: fit };
  });

  await seen.step("first_agent", async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 800 } });
    const narrow = await context.newPage();
    await narrow.goto(`${url}/d/${emptyBook}`);
    await narrow.waitForSelector('#session-head [data-step="start-agent"]', { ...wait, state: "attached" });
    const hidden = await narrow.$eval(".agent-panel", (node) => node.hidden);
    await openNarrowMenu(narrow);
    await narrow.click('#session-head [data-step="start-agent"]');
    await narrow.waitForSelector('.agent-start[data-first="true"]:not([hidden])', wait);
    const kinds = await narrow.$$eval(".agent-start-product option", (nodes) => nodes.map((node) => node.textContent));
    await narrow.fill(".agent-start-message", "Read the index first.");
    await narrow.click(".agent-start-go");
    await narrow.waitForFunction(() => document.querySelector(".agent-start-status").textContent.includes("started"), null, wait);
    const said = await narrow.textContent(".agent-start-status");
    const fit = await fits(narrow);
    await context.close();
    return { hidden, kinds, said: said.replace(/c\d+/, "<thread>"), fits: fit };
  });
} finally {
  await browser.close();
  seen.print();
}
