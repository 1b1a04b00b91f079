// A person works in a folder made in the book after it was opened (with mkdir, by
// someone else), while a diagram of the book is open on its own: the pages written
// there, at once and later, and in a folder made inside it later, are listed; a sub
// page of selected words made there and taken back with "Undo" goes again, link and
// file, and the view is on the page it was made from; "Rename file…" there moves the
// page to its new address. At each width, in a browser against a running zenip server;
// prints what each step saw and keeps a screenshot of each step's end.
// Usage: node new_folder_steps.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, pathOf, ready, until } from "./browser.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const navPage = (key) => `.book-nav a.nav-page[data-page="${key}"]`;
const listed = (page, key) => page.waitForSelector(navPage(key), { state: "attached", timeout: 30000 });
const unlisted = (page, key) => page.waitForSelector(navPage(key), { state: "detached", timeout: 30000 });
const file = (...parts) => readFileSync(join(bookFolder, ...parts), "utf8");
// Whether the control's middle is the control (or inside it): nothing covers what the
// person clicks.
const uncovered = (page, selector) =>
  page.evaluate((selector) => {
    const control = document.querySelector(selector);
    if (control === null) return `${selector} is not there`;
    const box = control.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return hit !== null && (control === hit || control.contains(hit)) ? true : `${selector} is under ${hit?.outerHTML.slice(0, 80)}`;
  }, selector);
const click = async (page, selector) => {
  const control = page.locator(selector).first();
  await control.waitFor({ state: "visible", timeout: 30000 });
  await control.scrollIntoViewIfNeeded();
  const free = await uncovered(page, selector);
  if (free !== true) throw new Error(free);
  await page.click(selector);
};
// The page list of a narrow window lies in the drawer behind "Pages".
const openList = async (page) => {
  const button = page.locator(".nav-button");
  if ((await button.isVisible()) && (await button.getAttribute("aria-expanded")) !== "true") {
    await click(page, ".nav-button");
    await page.waitForSelector('.book-screen[data-drawer="open"] .nav-drawer-head', { timeout: 30000 });
  }
};

try {
  for (const [width, height] of [
    [1400, 900],
    [390, 844],
  ]) {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");
    const folder = `zz-audit/plan-${width}`;

    await seen.step(`pages_of_the_new_folder_are_listed_${width}`, async () => {
      mkdirSync(join(bookFolder, folder), { recursive: true });
      writeFileSync(join(bookFolder, folder, "item.md"), "# Item\n\nWords of the plan.\n");
      await listed(page, `${folder}/item`);
      writeFileSync(join(bookFolder, folder, "later.md"), "# Later\n");
      await listed(page, `${folder}/later`);
      mkdirSync(join(bookFolder, folder, "inner"));
      writeFileSync(join(bookFolder, folder, "inner", "deep.md"), "# Deep\n");
      await listed(page, `${folder}/inner/deep`);
      return true;
    });

    await seen.step(`sub_page_and_undo_${width}`, async () => {
      const parent = `${folder}/item`;
      const sub = `${folder}/words-of-the-plan`;
      await page.goto(`${url}/d/${book}/p/${parent}`);
      await ready(page, parent);
      await page.locator('.page-content p:has-text("Words of the plan")').first().click({ clickCount: 3 });
      await click(page, ".subpage-step");
      await ready(page, sub);
      await until(() => file(folder, "item.md").includes("](words-of-the-plan.md)"), "the link to the sub page in its parent");
      await page.screenshot({ path: join(shots, `new-folder-sub-page-${width}.png`) });
      await click(page, ".step-notice .step-undo");
      await ready(page, parent);
      await unlisted(page, sub);
      await until(() => !file(folder, "item.md").includes("words-of-the-plan.md"), "the parent without the link");
      await page.screenshot({ path: join(shots, `new-folder-undone-${width}.png`) });
      return {
        path: pathOf(page),
        file: existsSync(join(bookFolder, folder, "words-of-the-plan.md")),
        parent: file(folder, "item.md"),
        failure: await page.locator("#page .failure").count(),
      };
    });

    // The sub page went on disk before "Undo" (an agent removed it): the step fails,
    // and the person reads why where the notice stood.
    await seen.step(`a_failed_undo_is_shown_${width}`, async () => {
      const parent = `${folder}/item`;
      const sub = `${folder}/words-of-the-plan`;
      await page.locator('.page-content p:has-text("Words of the plan")').first().click({ clickCount: 3 });
      await click(page, ".subpage-step");
      await ready(page, sub);
      rmSync(join(bookFolder, folder, "words-of-the-plan.md"));
      await unlisted(page, sub);
      await click(page, ".step-notice .step-undo");
      await page.waitForFunction(() => document.querySelector(".step-notice span")?.textContent.includes("has no page"), null, {
        timeout: 30000,
      });
      await page.screenshot({ path: join(shots, `new-folder-undo-failed-${width}.png`) });
      return { notice: await page.textContent(".step-notice span"), shown: await uncovered(page, ".step-notice span") };
    });

    await seen.step(`rename_file_${width}`, async () => {
      const old = `${folder}/later`;
      const renamed = `${folder}/renamed`;
      await page.goto(`${url}/d/${book}/p/${old}`);
      await ready(page, old);
      await openList(page);
      await click(page, `.book-nav [data-more="${old}"]`);
      await click(page, `.book-nav [data-rename-file="${old}"]`);
      await page.fill(".rename-dialog .step-name", "renamed");
      await click(page, ".rename-dialog .step-confirm");
      await ready(page, renamed);
      await listed(page, renamed);
      await unlisted(page, old);
      const moved = pathOf(page);
      // The new address opens the page from afresh.
      await page.goto(`${url}/d/${book}/p/${renamed}`);
      await ready(page, renamed);
      await page.screenshot({ path: join(shots, `new-folder-renamed-${width}.png`) });
      return { moved, heading: await page.textContent("#page article h1"), file: existsSync(join(bookFolder, folder, "renamed.md")) };
    });
    await context.close();
  }
} finally {
  seen.print();
  await browser.close();
}
