// Request cards as the server fills them, in a browser against a running zenip server:
// a page's card (titles from the server's parts, its findings), the card inside an
// embed sending its request, and the card under a message sending its own.
// Usage: node http_blocks.mjs <web folder> <server url> <book id> <target url>
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, pong] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const titles = (page, card) => page.$$eval(`${card} .http-title`, (nodes) => nodes.map((n) => n.textContent));

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.setDefaultTimeout(30000);

  await seen.step("page_card", async () => {
    await page.goto(`${url}/d/${book}/p/calls`);
    await ready(page, "calls");
    await page.waitForSelector(".page-content .http-card .http-request");
    return {
      titles: await titles(page, ".page-content .http-card"),
      keys: await page.$$eval(".page-content .http-card .http-request", (nodes) => nodes.map((n) => n.dataset.request)),
      findings: await page.$$eval(".page-content .http-card .http-diagnostic", (nodes) => nodes.map((n) => n.textContent)),
    };
  });

  await seen.step("embedded_card", async () => {
    await page.goto(`${url}/d/${book}/p/front`);
    await ready(page, "front");
    const card = ".embed-part .http-card";
    await page.waitForSelector(`${card} .http-request`);
    await page.click(`${card} [data-request="ping"] .http-send`);
    await page.waitForSelector(`${card} [data-request="ping"] .http-code`);
    return {
      titles: await titles(page, card),
      status: await page.textContent(`${card} [data-request="ping"] .http-code`),
    };
  });

  await seen.step("message_card", async () => {
    await rpc(page, "comment.add", {
      document: book,
      body: "Try it:\n\n```http\nGET " + pong + "\n```\n",
      author: "user",
      page: "front",
      open_page: true,
    });
    await page.waitForSelector(".zc-toggle:not([hidden])");
    await page.click(".zc-toggle");
    await page.click('.zc-thread[data-thread="c1"] .zc-heading');
    const card = '.zc-thread[data-thread="c1"] .zc-live-block .http-card';
    await page.waitForSelector(`${card} .http-request`);
    await page.click(`${card} [data-request="1"] .http-send`);
    await page.waitForSelector(`${card} [data-request="1"] .http-code`);
    return {
      titles: await titles(page, card),
      status: await page.textContent(`${card} [data-request="1"] .http-code`),
    };
  });
} finally {
  await browser.close();
}
seen.print();
