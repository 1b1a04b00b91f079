// An agent moves the page the human reads (`zenip page move`), in a browser against a
// running zenip server, at 1400, 900 and 390 px: the open tab follows the page to its
// new address and lists its conversation there at once, without a reload.
// Usage: node moved_page_threads.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { spawnSync } from "node:child_process";
import { Observations, launch, pathOf, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const agentEnv = { ...process.env, ZENIP_HOME: home };
delete agentEnv.ZENIP_URL;

function cli(...args) {
  const result = spawnSync(zenip, ["--json", ...args], { env: agentEnv, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}

// What the panel lists for the page shown: its threads, whether it says there are
// none, and the count on its toggle.
const listed = (page) =>
  page.evaluate(() => ({
    threads: [...document.querySelectorAll("#conversations .zc-threads .zc-thread[data-thread]")].map((node) => node.dataset.thread),
    none: getComputedStyle(document.querySelector("#conversations .zc-panel-none")).display !== "none" && !document.querySelector("#conversations .zc-panel-none").hidden,
    toggle: document.querySelector(".zc-toggle")?.textContent ?? "",
  }));

const browser = await launch(webFolder);
try {
  let key = "reader";
  for (const [width, to] of [[1400, "design"], [900, "/"], [390, "design"]]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await seen.step(`moved_${width}`, async () => {
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      await page.waitForSelector('#conversations .zc-thread[data-thread="c1"]', { state: "attached", timeout: 30000 });
      const before = await listed(page);
      key = cli("page", "move", book, key, "--to", to).page;
      await page.waitForFunction((path) => location.pathname === path, `/d/${book}/p/${key}`, { timeout: 30000 });
      await page.waitForSelector('#conversations .zc-thread[data-thread="c1"]', { state: "attached", timeout: 30000 }).catch(() => undefined);
      return { key, address: pathOf(page) === `/d/${book}/p/${key}`, before, after: await listed(page) };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
