// The agents of a session in a browser against a running zenip server: the tree, its
// live changes, what agents work on, and the pane text of an agent. Usage:
//   node agents.mjs <web folder> <server url> <book id> <scenario folder>
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, rpc } from "./browser.mjs";

const [webFolder, url, book, scenario] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const rows = (page) =>
  page.$$eval(".agent-panel .agent", (nodes) =>
    nodes.map((node) => ({
      name: node.dataset.name,
      role: node.dataset.role,
      left: node.classList.contains("left"),
      depth: node.style.getPropertyValue("--depth").trim(),
      color: node.querySelector(".agent-dot").style.backgroundColor,
    })),
  );

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}`);

  await seen.step("tree", async () => {
    await page.waitForSelector('.agent-panel .agent[data-name="explore"]', { timeout: 30000 });
    return rows(page);
  });

  await seen.step("live_context_left", async () => {
    await rpc(page, "agent.hook", {
      event: "context",
      input: { tokens: 150000, limit: 200000 },
      caller: { pane: "w1:p8" },
    });
    await page.waitForSelector('.agent[data-name="agent"] .agent-context', { timeout: 30000 });
    return page.textContent('.agent[data-name="agent"] .agent-context');
  });

  await seen.step("activity", async () => {
    await rpc(page, "session.activity", {
      target: "fixture",
      document: book,
      page: "guide/setup",
      note: "checking the steps",
      agent: { pane: "w1:p8" },
    });
    await page.waitForSelector('.agent[data-name="agent"] .agent-activity', { timeout: 30000 });
    // The page is named by its title once the book's outline is known.
    await page.waitForFunction(() => !/^on guide\//.test(document.querySelector('.agent[data-name="agent"] .agent-activity')?.textContent ?? ""), null, {
      timeout: 30000,
    });
    const beside = 'a.nav-page[data-page="guide/setup"] + .nav-activity';
    await page.waitForSelector(beside, { timeout: 30000 });
    return {
      line: await page.textContent('.agent[data-name="agent"] .agent-activity'),
      beside_page: await page.textContent(`${beside} .nav-activity-name`),
      beside_note: await page.textContent(`${beside} .nav-activity-note`),
      note: await page.getAttribute(beside, "title"),
    };
  });

  await seen.step("pane_text", async () => {
    await page.click('.agent[data-name="agent"] .agent-name');
    await page.waitForSelector('.agent-screen-text[data-state="read"]', { timeout: 30000 });
    const first = await page.textContent(".agent-screen-text");
    writeFileSync(join(scenario, "w1:p8.screen"), "› done with the steps\n");
    await page.click(".agent-screen-refresh");
    await page.waitForFunction(() => document.querySelector(".agent-screen-text").textContent.includes("done"));
    return { first, refreshed: await page.textContent(".agent-screen-text") };
  });

  await seen.step("pane_unreadable", async () => {
    await page.click('.agent[data-name="codex"] .agent-name');
    await page.waitForSelector('.agent-screen-text[data-state="failed"]', { timeout: 30000 });
    return page.textContent(".agent-screen-text");
  });

  await seen.step("controls", async () => {
    await page.click('.agent[data-name="agent"] .agent-name');
    const box = '.agent-controls[data-agent="agent"]';
    await page.waitForSelector(`${box} select[data-setting="model"]`, { timeout: 30000 });
    const full = await page.$eval(`${box} select[data-setting="permission"] option[value="full"]`, (option) => ({
      disabled: option.disabled,
      title: option.title,
    }));
    const models = await page.$$eval(`${box} select[data-setting="model"] option`, (nodes) =>
      nodes.map((node) => node.textContent),
    );
    await page.click(`${box} .agent-stop`);
    await page.waitForFunction(
      (selector) => document.querySelector(selector).textContent.includes("stopped"),
      `${box} .agent-control-status`,
      { timeout: 30000 },
    );
    return { models, full, status: await page.textContent(`${box} .agent-control-status`) };
  });

  await seen.step("start_an_agent", async () => {
    await page.click(".agent-start-open");
    await page.waitForFunction(
      () => !["", "loading"].includes(document.querySelector(".agent-start-status").textContent) ||
        document.querySelector(".agent-start:not([hidden]) .agent-start-product option") !== null,
      undefined,
      { timeout: 30000 },
    );
    const said = await page.textContent(".agent-start-status");
    if (said !== "") return { said };
    const products = await page.$$eval(".agent-start-product option", (nodes) => nodes.map((node) => node.textContent));
    await page.selectOption('.agent-start-choice[data-setting="model"]', "opus");
    const fullDisabled = await page.$eval(
      '.agent-start-choice[data-setting="permission"] option[value="full"]',
      (option) => option.disabled,
    );
    await page.click(".agent-start-go");
    await page.waitForFunction(
      () => document.querySelector(".agent-start-status").textContent.includes("started"),
      undefined,
      { timeout: 30000 },
    );
    await page.waitForSelector('.agent-panel .agent[data-name="claude-1"]', { timeout: 30000 });
    return { products, full_disabled: fullDisabled, status: await page.textContent(".agent-start-status") };
  });
} finally {
  await browser.close();
  seen.print();
}
