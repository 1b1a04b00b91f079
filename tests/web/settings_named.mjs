// The section a message names is there under that name, in a browser against a running
// zenip server: "Pair" for Questions from GitHub while its flag is off says where to turn
// it on, and the settings page has a section of that title.
// Usage: node settings_named.mjs <web folder> <server url>
import { Observations, launch } from "./browser.mjs";
import { pressWhereItShows } from "./reach.mjs";

const [webFolder, url] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
try {
  await seen.step("named", async () => {
    const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
    await page.goto(`${url}/settings/advanced`);
    await page.waitForSelector(".extension-pair", { timeout: 30000 });
    await page.evaluate(() => document.querySelector(".extension-pair").scrollIntoView({ block: "center" }));
    if (!(await pressWhereItShows(page, ".extension-pair"))) throw new Error("Pair is covered");
    await page.waitForFunction(() => /Settings ›/.test(document.querySelector(".extension-state")?.textContent ?? ""), null, { timeout: 30000 });
    const said = (await page.textContent(".extension-state")).trim();
    const named = said.slice(said.lastIndexOf("›") + 1).trim();
    const titles = await page.$$eval(".settings-section-title", (nodes) => nodes.map((node) => node.textContent.trim()));
    return { said, section: titles.includes(named) };
  });
} finally {
  await browser.close();
  seen.print();
}
