// The tour's "agents" and "connect" steps in a browser against a running zenip server:
// the agent tools found (a stand-in Claude Code) and those to install, then Connect
// installing Claude Code's hooks. Usage: node tour_setup.mjs <web folder> <server url> <tour book id>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const connections = (page) =>
  page.$$eval(".setup-connection", (rows) => rows.map((row) => [row.dataset.integration, row.dataset.on]));

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();

  await seen.step("the_agents_found", async () => {
    await page.goto(`${url}/d/${book}/p/02-agents`);
    await page.waitForSelector(".setup-agents-step .setup-summary", { timeout: 30000 });
    const rows = await page.$$eval(".setup-agents-step .setup-agent", (nodes) =>
      nodes.map((node) => [node.dataset.agent, node.dataset.found]),
    );
    return {
      rows,
      claude: await page.textContent('.setup-agent[data-agent="claude"]'),
      codex_install: await page.textContent('.setup-agent[data-agent="codex"] code'),
      summary: await page.getAttribute(".setup-agents-step .setup-summary", "data-found"),
    };
  });

  await seen.step("connect_installs_the_hooks", async () => {
    await page.goto(`${url}/d/${book}/p/03-connect`);
    await page.waitForSelector(".setup-connect-step .setup-connection", { timeout: 30000 });
    const before = await connections(page);
    await page.click('.setup-connection[data-integration="claude-hooks"] .setup-connect');
    await page.waitForSelector('.setup-connection[data-integration="claude-hooks"][data-on="true"]', { timeout: 30000 });
    return { before, after: await connections(page) };
  });
} finally {
  await browser.close();
  seen.print();
}
