// Live blocks in messages in a browser against a running zenip server: an embed in a
// message drawn under its text, then its text edited in place.
// Usage: node message_blocks.mjs <web folder> <server url> <book id>
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const block = '.zc-thread[data-thread="c1"] .zc-live-block';

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${url}/d/${book}`);
  await ready(page, "index");
  await rpc(page, "comment.add", {
    document: book,
    body: "Look here:\n\n```embed\nsrc: guide/setup.md#install\n```\n",
    author: "user",
    page: "index",
    open_page: true,
  });

  await seen.step("embed_in_a_message", async () => {
    await page.waitForSelector(".zc-toggle:not([hidden])");
    await page.click(".zc-toggle");
    await page.click('.zc-thread[data-thread="c1"] .zc-heading');
    await page.waitForSelector(`${block} .embed-part`);
    return {
      text: (await page.textContent(`${block} .embed-part`)).trim(),
      title: await page.textContent(`${block} a.embed-source`),
      link: await page.getAttribute(`${block} a.embed-source`, "href"),
    };
  });

  await seen.step("edited_in_place", async () => {
    await page.click(`${block} .zc-block-edit`);
    await page.fill(`${block} .zc-block-text`, "src: guide/setup.md#open");
    await page.click(`${block} .zc-block-save`);
    await page.waitForFunction(
      (selector) => document.querySelector(`${selector} .embed-part`)?.textContent?.includes("Open the book"),
      block,
    );
    const [thread] = await rpc(page, "comment.list", { document: book });
    return { text: (await page.textContent(`${block} .embed-part`)).trim(), body: thread.body };
  });
} finally {
  await browser.close();
}
seen.print();
