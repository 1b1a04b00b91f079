// The HTTP card's requests edited by the human at 1400, 900 and 390 px: a request's
// method, URL, headers and body changed in the card's form and saved into the page, sent
// as edited, commented on as a part of the block, and a request of a `.http` file the
// book shows edited the same way. Prints what each width saw.
// Usage: node http_edit.mjs <web folder> <server url> <book id> <book folder> <target url> <screenshot folder>
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, screenshotBothThemes, rpc, until } from "./browser.mjs";

const [webFolder, url, book, bookFolder, target, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
mkdirSync(shots, { recursive: true });
const read = (name) => readFileSync(join(bookFolder, name), "utf8");
const fence = (text) => text.slice(text.indexOf("```http"), text.lastIndexOf("```") + 3);

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    const key = `calls-${width}`;
    await page.goto(`${url}/d/${book}/p/${key}`);
    await ready(page, key);
    const greet = '.http-card [data-request="greet"]';
    await page.waitForSelector(`${greet} .http-edit-open`);

    await seen.step(`edited_${width}`, async () => {
      await page.click(`${greet} .http-edit-open`);
      const fields = {
        method: await page.inputValue(`${greet} .http-edit-method`),
        url: await page.inputValue(`${greet} .http-edit-url`),
        headers: await page.inputValue(`${greet} .http-edit-headers`),
        body: await page.inputValue(`${greet} .http-edit-body`),
      };
      await page.selectOption(`${greet} .http-edit-method`, "POST");
      await page.fill(`${greet} .http-edit-url`, `${target}/echo-${width}`);
      await page.fill(`${greet} .http-edit-headers`, `Accept: text/plain\nX-Width: ${width}`);
      await page.fill(`${greet} .http-edit-body`, `{"width": ${width}}`);
      if (width === 390) await screenshotBothThemes(page, join(shots, `http_edit-form-${width}`));
      await page.click(`${greet} .http-edit-save`);
      await until(() => read(`${key}.md`).includes("POST"), "the edited request in the page");
      return { fields, block: fence(read(`${key}.md`)) };
    });

    await seen.step(`sent_${width}`, async () => {
      // The page is drawn again from the saved file; its card sends what the file says.
      await page.waitForFunction(
        ([selector, wanted]) => document.querySelector(`${selector} .http-request-head code`)?.textContent.includes(wanted) && document.querySelector(`${selector} .http-edit`) === null,
        [greet, `echo-${width}`],
      );
      await page.click(`${greet} .http-send`);
      await page.waitForSelector(`${greet} .http-code`);
      return page.textContent(`${greet} .http-code`);
    });

    await seen.step(`commented_${width}`, async () => {
      await page.click(`${greet} .http-comment`);
      const heading = await page.textContent(".zc-new-thread h3");
      await page.fill(".zc-new-thread textarea", `Why POST at ${width}?`);
      await page.click('button:text("Start the conversation")');
      const badge = `.http-card [data-zenip-part="req-greet"] .zc-part-badges .zc-badge[data-number]`;
      await page.waitForSelector(badge, { state: "attached" });
      const answer = await rpc(page, "comment.list", { document: book });
      const threads = Array.isArray(answer) ? answer : (answer.comments ?? answer.threads ?? []);
      const thread = threads.find((candidate) => candidate.body === `Why POST at ${width}?`);
      if (width < 860) await page.click(".zc-close");
      await page.locator(greet).scrollIntoViewIfNeeded();
      await screenshotBothThemes(page, join(shots, `http_edit-${width}`));
      return {
        heading,
        part: thread.refs[0].anchor.part,
        badge: (await page.getAttribute(badge, "data-number")) === thread.id.replace(/^c/, ""),
      };
    });

    await seen.step(`file_${width}`, async () => {
      const shown = `api-${width}`;
      await page.goto(`${url}/d/${book}/p/${shown}`);
      await ready(page, shown);
      const status = '.http-card [data-request="1"]';

      await page.click(`${status} .http-edit-open`);
      await page.fill(`${status} .http-edit-url`, `${target}/status-${width}`);
      await page.click(`${status} .http-edit-save`);
      await until(() => read(`${shown}.http`).includes(`status-${width}`), "the edited request in the file");
      return read(`${shown}.http`);
    });

    await seen.step(`saved_while_drawn_again_${width}`, async () => {
      // The save's own change reaches the page before the save's answer does, and the
      // page is drawn again meanwhile, reopening the form it finds open: the answer
      // closes that form too, and the card shows the saved request.
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      await page.click(`${greet} .http-edit-open`);
      await page.fill(`${greet} .http-edit-url`, `${target}/late-${width}`);
      const card = await page.$(".http-card");
      let held = false;
      await page.route("**/api/rpc", async (route) => {
        if (!(route.request().postData() ?? "").includes('"block.update"')) return route.continue();
        held = true;
        const response = await route.fetch();
        await page.waitForFunction((node) => !node.isConnected, card, { timeout: 15000 });
        await route.fulfill({ response });
      });
      await page.click(`${greet} .http-edit-save`);
      const closed = await page
        .waitForFunction(
          ([selector, wanted]) =>
            document.querySelector(`${selector} .http-request-head code`)?.textContent.includes(wanted) &&
            document.querySelector(`${selector} .http-edit`) === null,
          [greet, `late-${width}`],
          { timeout: 10000 },
        )
        .then(() => true, () => false);
      await page.unroute("**/api/rpc");
      return { held, closed };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
