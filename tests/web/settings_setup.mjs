// The settings page in a browser against a running zenip server: /settings opens
// Appearance and the menu's Settings the tab shown last; an integration's steps checked
// one by one, a failure with its hint, a secret typed into a password field that no
// answer shows back, the plan of an installing step; the agent tools table; a found
// agent picked as the clean-up agent, which config.toml then names.
// Usage: node settings_setup.mjs <web folder> <server url> <config.toml>
import { readFileSync } from "node:fs";
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, configFile] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const shownTab = (page) => page.getAttribute('.settings-tab[aria-current="page"]', "data-tab");
const integration = (id) => `.integration[data-integration="${id}"]`;
const stepsOf = (page, id) =>
  page.$$eval(`${integration(id)} .integration-step`, (rows) =>
    rows.map((row) => [row.dataset.step, row.dataset.status, row.querySelector(".integration-step-hint").textContent]),
  );

try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();

  await seen.step("settings_open_on_appearance", async () => {
    await page.goto(`${url}/settings`);
    await page.waitForSelector('.settings-tab[aria-current="page"]', { timeout: 30000 });
    return shownTab(page);
  });

  await seen.step("the_menu_opens_the_tab_shown_last", async () => {
    await page.click('.settings-tab[data-tab="integrations"]');
    await page.waitForSelector('.settings-tab[aria-current="page"][data-tab="integrations"]', { timeout: 30000 });
    await page.click("a.brand");
    await page.waitForSelector("#home", { timeout: 30000 });
    await page.evaluate(() => window.zenipMenu("settings"));
    await page.waitForSelector(`${integration("github")} .integration-check`, { timeout: 30000 });
    return { address: new URL(page.url()).pathname, tab: await shownTab(page) };
  });

  await seen.step("a_failed_step_with_its_hint", async () => {
    await page.click(`${integration("github")} .integration-check`);
    await page.waitForSelector(`${integration("github")} .integration-steps[data-state="done"]`, { timeout: 30000 });
    return {
      steps: await stepsOf(page, "github"),
      out: await page.textContent(`${integration("github")} [data-step="installed"] .integration-step-out`),
    };
  });

  await seen.step("a_secret_is_typed_and_never_shown", async () => {
    const secret = "lin_api_0123456789";
    const field = `${integration("linear")} [data-step="key"] .integration-input`;
    await page.fill(field, secret);
    await page.click(`${integration("linear")} [data-step="key"] .integration-step-check`);
    await page.waitForSelector(`${integration("linear")} [data-step="key"][data-status="ok"]`, { timeout: 30000 });
    return {
      type: await page.getAttribute(field, "type"),
      out: await page.textContent(`${integration("linear")} [data-step="key"] .integration-step-out`),
      shown_anywhere: await page.evaluate((typed) => document.body.innerText.includes(typed), secret),
    };
  });

  await seen.step("the_plan_is_shown", async () => ({
    status: await page.getAttribute(`${integration("command")} [data-step="plan"]`, "data-status"),
    plan: await page.textContent(`${integration("command")} [data-step="plan"] .integration-step-plan`),
  }));

  await seen.step("the_agent_tools", async () => {
    await page.click('.settings-tab[data-tab="agents"]');
    await page.waitForSelector(".agent-tools", { timeout: 30000 });
    return page.$$eval(".agent-tools tbody tr", (rows) =>
      rows.map((row) => [row.dataset.tool, row.querySelector(".agent-tool-path").textContent !== "not found"]),
    );
  });

  await seen.step("a_found_agent_picked", async () => {
    const choice = "#setting-dictation-cleanup_agent";
    const options = await page.$$eval(`${choice} option`, (nodes) => nodes.map((node) => [node.value, node.textContent]));
    await page.selectOption(choice, "claude-haiku");
    await page.click('.setting[data-key="dictation.cleanup_agent"] .setting-allow', { timeout: 30000 });
    await page.waitForFunction(
      () => document.querySelector('.setting[data-key="dictation.cleanup_agent"] .setting-answer')?.textContent === "Saved",
      null,
      { timeout: 30000 },
    );
    const file = readFileSync(configFile, "utf8");
    return { options, named: file.includes('cleanup_agent = "claude-haiku"'), agent_written: file.includes("[agents.claude-haiku]") || file.includes("agents.claude-haiku") };
  });
} finally {
  await browser.close();
  seen.print();
}
