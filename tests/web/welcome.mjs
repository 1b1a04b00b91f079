// `/welcome` in a browser against a running zenip server whose home has no tour yet:
// the page sets the tour up and shows its book in place of the address, so going back
// does not come here again.
// Usage: node welcome.mjs <web folder> <server url>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await seen.step("welcome_opens_the_tour", async () => {
    await page.goto(`${url}/`);
    await page.goto(`${url}/welcome`);
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    const title = await page.textContent("#page h1");
    await page.goBack();
    await page.waitForURL((address) => !address.pathname.startsWith("/d/"), { timeout: 30000 });
    return { title, back_at: new URL(page.url()).pathname };
  });
} finally {
  await browser.close();
  seen.print();
}
