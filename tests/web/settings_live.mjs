// Settings the conversation panel draws by, changed while the page is open, in a
// browser against a running zenip server, at 1400, 900 and 390 px: turning off
// `conversations.suggestions` takes the suggested answers away, `conversations.unread_dot`
// "never" the unread dot, and turning them back brings both again, each without a reload.
// Usage: node settings_live.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { spawnSync } from "node:child_process";
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();

function cli(...args) {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}

const browser = await launch(webFolder);
try {
  const asked = cli("comment", "add", book, "Shall we build?", "--page", "index");
  cli("comment", "reply", asked.id, "Shall I build it now?", "--suggest", "Yes, build it", "--suggest", "Not yet");
  const told = cli("comment", "add", book, "What about the docs?", "--page", "index");
  cli("comment", "reply", told.id, "They are written.");
  const suggestions = `.zc-thread[data-thread="${asked.id}"] .zc-suggestions`;
  const dot = `.zc-thread[data-thread="${told.id}"] .zc-unread-dot`;
  const shown = async (page) => ({
    suggestions: await page.$$eval(`${suggestions}:not([hidden]) .zc-suggestion`, (nodes) => nodes.map((node) => node.textContent)),
    dot: (await page.$(dot)) !== null,
  });

  for (const width of [1400, 900, 390]) {
    const page = await (await browser.newContext({ viewport: { width, height: 800 } })).newPage();
    await page.goto(`${url}/d/${book}/c/${asked.id}`);
    await ready(page, "index");
    await page.waitForSelector(`${suggestions}:not([hidden]) .zc-suggestion`, { timeout: 30000 });
    await page.waitForSelector(dot, { state: "attached", timeout: 30000 });
    // Nothing loads the page again from here on: a reload would lose this mark.
    await page.evaluate(() => (window.zenipNotReloaded = true));
    const before = await shown(page);

    await seen.step(`turned_off_${width}`, async () => {
      await rpc(page, "settings.set", { key: "conversations.suggestions", value: false });
      await page.waitForSelector(`${suggestions}[hidden]`, { state: "attached", timeout: 30000 });
      await rpc(page, "settings.set", { key: "conversations.unread_dot", value: "never" });
      await page.waitForSelector(dot, { state: "detached", timeout: 30000 });
      return { before, after: await shown(page), same_page: await page.evaluate(() => window.zenipNotReloaded === true) };
    });

    await seen.step(`turned_on_${width}`, async () => {
      await rpc(page, "settings.set", { key: "conversations.suggestions", value: true });
      await rpc(page, "settings.set", { key: "conversations.unread_dot", value: "always" });
      await page.waitForSelector(`${suggestions}:not([hidden]) .zc-suggestion`, { timeout: 30000 });
      await page.waitForSelector(dot, { state: "attached", timeout: 30000 });
      return { after: await shown(page), same_page: await page.evaluate(() => window.zenipNotReloaded === true) };
    });
    await page.context().close();
  }
} finally {
  await browser.close();
}
seen.print();
