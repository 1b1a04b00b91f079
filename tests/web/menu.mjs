// The app's menu ids handed to the page (window.zenipMenu), in a browser against a
// running zenip server: `find` opens the search palette and, pressed again, closes it;
// `open-folder` whose folder cannot be chosen says why on the page.
// Usage: node menu.mjs <web folder> <server url>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(`${url}/`);
  await page.waitForSelector("#home", { timeout: 30000 });

  await seen.step("find_opens_and_closes_the_palette", async () => {
    await page.evaluate(() => window.zenipMenu("find"));
    const opened = await page.isVisible(".search-palette");
    await page.evaluate(() => window.zenipMenu("find"));
    return { opened, closed: !(await page.isVisible(".search-palette")) };
  });

  await seen.step("open_folder_failure_is_shown", async () => {
    await page.evaluate(() => window.zenipMenu("open-folder"));
    const notice = await page.waitForSelector(".step-notice", { timeout: 30000 });
    return notice.textContent();
  });
} finally {
  await browser.close();
  seen.print();
}
