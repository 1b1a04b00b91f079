// Request cards as the server fills them, in a browser against a running zenip server:
// a page's card (titles from the server's parts, its findings), the card inside an
// embed sending its request, and the card under a message sending its own.
// A request sent without the cookie jar says that the Set-Cookie headers were not stored.
// Usage: node http_blocks.mjs <web folder> <server url> <book id> <target url> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, ready, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, pong, shots] = process.argv.slice(2);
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

  // Sent without the cookie jar, the answer's cookie is not kept and the card says so;
  // sent with it, the card names the cookie kept. Seen at every width once sent.
  for (const width of [1400, 900, 390]) {
    await seen.step(`cookies_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await page.goto(`${url}/d/${book}/p/cookies`);
      await ready(page, "cookies");
      const card = ".page-content .http-card";
      await page.waitForSelector(`${card} .http-request`);
      if (width === 1400) {
        for (const request of ["jarless", "kept"]) {
          await page.click(`${card} [data-request="${request}"] .http-send`);
          await page.waitForSelector(`${card} [data-request="${request}"] .http-code`);
          await page.waitForSelector(`${card} [data-request="${request}"] ${request === "kept" ? ".http-stored" : ".http-cookies-off"}`);
        }
      }
      // The card is drawn again as the exchanges come: what it says is read in one go,
      // once both requests show theirs.
      const read = () =>
        page
          .waitForFunction(
            (card) => {
              const said = (request) =>
                [...document.querySelectorAll(`${card} [data-request="${request}"] .http-cookies-off, ${card} [data-request="${request}"] .http-stored`)].map(
                  (node) => {
                    const box = node.getBoundingClientRect();
                    return { text: node.textContent, inside: box.width > 0 && box.left >= 0 && box.right <= document.documentElement.clientWidth };
                  },
                );
              const seen = { jarless: said("jarless"), kept: said("kept") };
              return seen.jarless.length > 0 && seen.kept.length > 0 ? seen : null;
            },
            card,
            { timeout: 30000 },
          )
          .then((handle) => handle.jsonValue());
      await read();
      await page.locator(`${card} [data-request="jarless"] .http-cookies-off`).scrollIntoViewIfNeeded();
      await screenshotBothThemes(page, join(shots, `http_blocks-cookies-${width}`));
      return read();
    });
  }
} finally {
  await browser.close();
}
seen.print();
