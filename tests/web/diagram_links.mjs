// Links to diagram files in a browser against a running zenip server: a link to a
// diagram the page shows leads to its figure on the page, at each width; a link to one
// it does not show leads to the file.
// Usage: node diagram_links.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`followed_${width}`, async () => {
      const { page } = await openAt(browser, `${url}/d/${book}/p/figures`, width);
      const href = (text) => page.getAttribute(`.page-content a:text("${text}")`, "href");
      const flow = await href("the flow");
      const picture = (await href("the picture")).replace(/^\/api\/file\/[^/]+\//, "/api/file/<id>/");
      await page.click('.page-content a:text("the flow")');
      await page.waitForFunction(
        () => {
          const figure = document.getElementById("figure-flow-mmd");
          if (figure === null) return false;
          const top = figure.getBoundingClientRect().top;
          return top >= 0 && top < window.innerHeight;
        },
        null,
        { timeout: 30000 },
      );
      const figure = await page.$eval("#figure-flow-mmd", (node) => node.closest(".block")?.dataset.block != null);
      return { flow, picture, figure };
    });
  }
} finally {
  await browser.close();
}
seen.print();
