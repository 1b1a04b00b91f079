// "Take the tour" in a browser against a running zenip server: from the start page it
// sets the tour up and opens its book; from the settings page it opens the same book
// again; "Start the tour over" there writes it anew (a ticked task is unticked) and
// opens it. Usage: node tour_open.mjs <web folder> <server url> <tour folder>
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, tourFolder] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const documentOf = (address) => new URL(address).pathname.split("/")[2];

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  let first = "";

  await seen.step("from_the_start_page", async () => {
    await page.goto(`${url}/`);
    await page.click("#start .tour-open", { timeout: 30000 });
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    first = documentOf(page.url());
    return page.textContent("#page h1");
  });

  await seen.step("from_the_settings_page", async () => {
    await page.goto(`${url}/settings/appearance`);
    await page.click("#settings .tour-open", { timeout: 30000 });
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    return { same: documentOf(page.url()) === first, title: await page.textContent("#page h1") };
  });

  await seen.step("reset_from_the_settings_page", async () => {
    const index = join(tourFolder, "book", "index.md");
    writeFileSync(index, readFileSync(index, "utf8").replace("- [ ]", "- [x]"));
    await page.goto(`${url}/settings/appearance`);
    await page.click("#settings .tour-reset", { timeout: 30000 });
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    return { same: documentOf(page.url()) === first, ticked: readFileSync(index, "utf8").includes("- [x]") };
  });
} finally {
  await browser.close();
  seen.print();
}
