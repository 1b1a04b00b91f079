// The book's resources in a browser against a running zenip server: the list, the
// read-only viewer, a save, and a stale save over a file changed on disk; then, at
// 1400, 900 and 390 px, a text file's editing turned on and off from its "⋯", and no
// "⋯" once the flag is off.
// Usage: node resources.mjs <web folder> <server url> <book id> <path of the editable file> <zenip.toml> <screenshot folder>
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, editable, bookFile, shots] = process.argv.slice(2);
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

  // The first entry of zenip.toml, the run log, as the file has it now.
  const runLogEntry = () => readFileSync(bookFile, "utf8").split("[[resources]]")[1];
  const openList = async (page) => {
    // A narrow window keeps the list in the drawer behind "Pages".
    const closed = await page.evaluate(() => document.querySelector(".book-screen")?.dataset.drawer !== "open");
    if (closed && (await page.isVisible(".nav-button"))) await page.click(".nav-button");
    await page.waitForSelector('.nav-resource[data-resource="0"]', { timeout: 30000 });
  };
  const editStep = '.nav-resource[data-resource="0"] [data-resource-edit="0"]';
  const chooseEdit = async (page) => {
    await page.hover('.nav-resource[data-resource="0"]');
    await page.click('.nav-resource[data-resource="0"] [data-resource-more="0"]');
    const label = await page.getAttribute(editStep, "aria-label");
    await page.click(editStep);
    return label;
  };
  for (const width of [1400, 900, 390]) {
    await seen.step(`editing_from_the_menu_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}`);
      await ready(page, "index");
      await openList(page);
      const turnedOn = await chooseEdit(page);
      await until(() => runLogEntry().includes("edit = true"), "edit = true in zenip.toml");
      await page.waitForSelector(`${editStep}[aria-label="Turn editing off"]`, { state: "attached", timeout: 30000 });
      await page.click('.nav-resource[data-resource="0"] .nav-resource-name');
      await page.waitForSelector(`${viewer} textarea.resource-viewer-text`, { timeout: 30000 });
      await page.screenshot({ path: join(shots, `resource-edit-${width}.png`) });
      await page.click(`${viewer} .resource-viewer-close`);
      await openList(page);
      const turnedOff = await chooseEdit(page);
      await until(() => !runLogEntry().includes("edit"), "no edit in zenip.toml");
      await page.waitForSelector(`${editStep}[aria-label="Turn editing on"]`, { state: "attached", timeout: 30000 });
      await page.click('.nav-resource[data-resource="0"] .nav-resource-name');
      await page.waitForSelector(`${viewer} pre.resource-viewer-text`, { timeout: 30000 });
      // The list drawn again adds its "⋯" once it has asked for the flag, and may be drawn
      // again meanwhile: the menu is found and measured in one step.
      const menu = await (
        await page.waitForFunction(
          () => document.querySelector('.nav-resource[data-resource="0"] .nav-menu')?.getBoundingClientRect().toJSON() ?? false,
          undefined,
          { timeout: 30000 },
        )
      ).jsonValue();
      await context.close();
      return { turned_on: turnedOn, turned_off: turnedOff, entry: runLogEntry().trim(), menu_inside: menu.left >= 0 && menu.right <= width };
    });
  }
  await seen.step("no_menu_without_the_flag", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}`);
    await ready(page, "index");
    await rpc(page, "settings.set", { key: "flags.resource_edit", value: false });
    // The list asks for the flag once it stands; the "⋯" would come with that answer (the
    // pages read every setting in one list).
    const asked = page.waitForResponse((response) => (response.request().postData() ?? "").includes('"config.list"'));
    await page.reload();
    await ready(page, "index");
    await page.waitForSelector('.nav-resource[data-resource="0"]', { timeout: 30000 });
    await (await asked).finished();
    await page.evaluate(() => new Promise((done) => setTimeout(done)));
    const menus = await page.$$eval("[data-resource-more]", (nodes) => nodes.length);
    await context.close();
    return { menus };
  });
} finally {
  await browser.close();
}
seen.print();
