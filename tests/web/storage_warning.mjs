// What the server cannot save, said above the page, in a browser against a running zenip
// server: the page first shows no warning; the server is stopped, its journal damaged,
// and started again on the same port; the page reconnects and says that the journal was
// kept aside and where, fitting the window at 1400, 900 and 390 px.
// Usage: node storage_warning.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync, spawn } from "node:child_process";
import { existsSync, openSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home, ZENIP_NO_DESKTOP: "1" };
delete env.ZENIP_URL;
const browser = await launch(webFolder);
const strip = "#storage-warning";

try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}`);
  await ready(page, "index");

  await seen.step("saving", async () => {
    await page.waitForSelector(strip, { state: "attached", timeout: 30000 });
    return page.$eval(strip, (node) => node.hidden);
  });

  await seen.step("kept_aside", async () => {
    execFileSync(zenip, ["server", "stop"], { env });
    await until(() => !existsSync(join(home, "runtime.json")), "the stopped server's runtime file gone");
    writeFileSync(join(home, "state.journal"), "this is no journal zenip wrote\n");
    const log = openSync(join(home, "server-again.log"), "a");
    const again = spawn(zenip, ["server", "run", "--port", new URL(url).port], {
      env,
      cwd: home,
      detached: true,
      stdio: ["ignore", log, log],
    });
    again.unref();
    await page.waitForSelector(`${strip}:not([hidden])`, { timeout: 30000 });
    const text = await page.textContent(strip);
    return {
      kept_as: text.includes(`kept aside as ${join(home, "state.journal.bad-1")}`),
      at_byte: /at byte \d+/.test(text),
    };
  });

  for (const width of [1400, 900, 390]) {
    await seen.step(`fits_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      return page.$eval(strip, (node) => {
        const box = node.getBoundingClientRect();
        return box.left >= 0 && box.right <= window.innerWidth && document.documentElement.scrollWidth <= window.innerWidth;
      });
    });
  }
} finally {
  await browser.close();
}
seen.print();
