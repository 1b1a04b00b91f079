// The tour's "Start the guide" in a browser against a running zenip server: the guide
// step of the tour's own book starts the guide and says where it runs. Usage:
//   node tour.mjs <web folder> <server url> <tour book id>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}/p/03-connect`);

  await seen.step("start_the_guide", async () => {
    await page.waitForSelector(".setup-guide .guide-start", { timeout: 30000 });
    const kinds = await page.$$eval(".guide-agent option", (nodes) => nodes.map((node) => node.value));
    await page.selectOption(".guide-agent", "codex");
    await page.click(".guide-start");
    await page.waitForFunction(
      () => ["terminal", "herdr", "failed"].includes(document.querySelector(".guide-status").dataset.state),
      undefined,
      { timeout: 30000 },
    );
    // herdr's own words follow "herdr:"; they depend on how it failed to start.
    const said = await page.textContent(".guide-status");
    return {
      kinds,
      state: await page.getAttribute(".guide-status", "data-state"),
      said: said.slice(0, said.indexOf("herdr:") + "herdr:".length),
    };
  });
} finally {
  await browser.close();
  seen.print();
}
