// GitHub in a browser against a running zenip server and the gh stand-in: a page's
// pull request card ("checking…" until `github.pull` answers, then the card with its
// failing check first), the cards of the pull requests a page's properties name, and on a pull request review a message sent to the pending
// GitHub review after its preview (with the lines GitHub will quote), listed, and taken back.
// Usage: node github.mjs <web folder> <server url> <book id> <review page>
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, review] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}/p/pulls`);
  await ready(page, "pulls");

  await seen.step("card", async () => {
    await page.waitForSelector('.pull-block[data-state="approved"]', { timeout: 15000 });
    return {
      title: await page.textContent(".pull-block .pull-link"),
      state: await page.textContent(".pull-block .pull-state"),
      checks: await page.$$eval(".pull-block .pull-check", (nodes) => nodes.map((node) => node.dataset.check)),
      ask: await page.$$eval(".pull-block .pull-ask", (nodes) => nodes.length),
    };
  });

  await seen.step("page_pulls", async () => {
    await page.goto(`${url}/d/${book}/p/named`);
    await ready(page, "named");
    await page.waitForSelector('.page-pulls .pull-block[data-state="approved"]', { timeout: 15000 });
    return page.$$eval(".page-pull-item", (items) =>
      items.map((item) => `${item.querySelector(".page-pull-label").textContent} = ${item.querySelector(".pull-link").textContent}`),
    );
  });

  await page.goto(`${url}/d/${book}/p/${review}`);
  await ready(page, review);
  await page.waitForSelector(".github-pending .github-send", { timeout: 15000 });

  await seen.step("previewed", async () => {
    await page.click(".github-send");
    await page.fill(".github-body", "Rename ten, @someone: ![shot](a.png)");
    await page.click(".github-preview-button");
    await page.waitForSelector(".github-markdown", { timeout: 10000 });
    return page.textContent(".github-markdown");
  });

  await seen.step("excerpts", async () => {
    await page.fill(".github-body", "See [1].");
    await page.click(".github-preview-button");
    await page.waitForSelector(".github-excerpt", { timeout: 10000 });
    return page.$$eval(".github-excerpt pre", (nodes) => nodes.map((node) => node.textContent));
  });

  await seen.step("sent", async () => {
    await page.click(".github-send-button");
    await page.waitForSelector(".github-draft", { timeout: 15000 });
    return page.$$eval(".github-draft a", (nodes) => nodes.map((node) => node.textContent));
  });

  await seen.step("taken_back", async () => {
    await page.click(".github-take-back");
    await page.waitForFunction(() => document.querySelector(".github-draft") === null && document.querySelector(".github-send") !== null, null, {
      timeout: 15000,
    });
    return page.$$eval(".github-message", (nodes) => nodes.length);
  });
} finally {
  await browser.close();
  seen.print();
}
