// The book's resources in a browser against a running zenip server: the list, the
// read-only viewer, a save, and a stale save over a file changed on disk.
// Usage: node resources.mjs <web folder> <server url> <book id> <path of the editable file>
import { readFileSync, writeFileSync } from "node:fs";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, editable] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const viewer = ".resource-viewer";

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}`);
  await ready(page, "index");

  await seen.step("listed", async () => {
    await page.waitForSelector(".nav-resource", { timeout: 30000 });
    return page.$$eval(".nav-resource", (rows) =>
      rows.map((row) => ({ title: row.textContent, link: row.querySelector("a")?.getAttribute("href") ?? null })),
    );
  });

  await seen.step("read_only", async () => {
    await page.click('.nav-resource[data-resource="0"] button');
    await page.waitForSelector(`${viewer} pre.resource-viewer-text`, { timeout: 30000 });
    return {
      text: await page.textContent(`${viewer} pre.resource-viewer-text`),
      editable: (await page.$(`${viewer} textarea`)) !== null,
    };
  });

  await seen.step("saved", async () => {
    await page.click('.nav-resource[data-resource="1"] button');
    await page.waitForSelector(`${viewer} textarea.resource-viewer-text`, { timeout: 30000 });
    await page.fill(`${viewer} textarea.resource-viewer-text`, "level = 2\n");
    await page.click(`${viewer} .resource-viewer-save`);
    await page.waitForSelector(`${viewer} .resource-viewer-status[data-state="saved"]`, { timeout: 30000 });
    return { status: await page.textContent(`${viewer} .resource-viewer-status`), file: readFileSync(editable, "utf8") };
  });

  await seen.step("conflict", async () => {
    writeFileSync(editable, "level = 3 from disk\n");
    await page.fill(`${viewer} textarea.resource-viewer-text`, "level = 4\n");
    await page.click(`${viewer} .resource-viewer-save`);
    await page.waitForSelector(`${viewer} .resource-viewer-status[data-state="conflict"]`, { timeout: 30000 });
    return {
      shown: await page.inputValue(`${viewer} textarea.resource-viewer-text`),
      yours: await page.inputValue(`${viewer} .resource-viewer-yours`),
      file: readFileSync(editable, "utf8"),
    };
  });
} finally {
  await browser.close();
}
seen.print();
