// Pictures edited as the human edits a diagram, at 1400, 900 and 390 px: an SVG shown
// on a page (`![…](logo.svg)`) and an SVG document shown on its own each offer "Edit
// picture"; its text saves into the picture's file, and a text that is no longer a
// picture is refused with the server's reason, the file left as it was. Prints what
// each width saw. Usage:
//   node picture_editing.mjs <web folder> <server url> <book id> <logo file> <picture document id> <picture file> <screenshot folder>
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, until } from "./browser.mjs";

const [webFolder, url, book, logoFile, pictureDocument, pictureFile, shots] = process.argv.slice(2);
const seen = new Observations();
const text = (file) => readFileSync(file, "utf8");

// The editor opened from the button, a broken text refused, then a changed one saved.
async function editOnce(page, button, picture, file, word, shot) {
  const offered = await button.textContent();
  await button.click();
  const editor = page.locator(".diagram-editor");
  await editor.waitFor({ timeout: 30000 });
  const before = text(file);
  const loaded = (await editor.locator(".diagram-editor-text").inputValue()) === before;
  await editor.locator(".diagram-editor-text").fill(before.replace("</svg>", ""));
  await editor.locator(".diagram-editor-save").click();
  await page.waitForFunction(() => document.querySelector(".diagram-editor-message")?.dataset.state === "failed", null, { timeout: 30000 });
  const refused = await editor.locator(".diagram-editor-message").textContent();
  const unchanged = text(file) === before;
  const changed = before.replace(/>[^<]*<\/text>/, `>${word}</text>`);
  // The picture shown before the save, to see it drawn anew from the saved file.
  await page.locator(picture).evaluate((image) => (image.dataset.before = "true"));
  await editor.locator(".diagram-editor-text").fill(changed);
  await editor.locator(".diagram-editor-save").click();
  await page.waitForFunction(() => document.querySelector(".diagram-editor-message")?.dataset.state === "saved", null, { timeout: 30000 });
  await until(() => text(file) === changed, "the picture's file saved");
  await page.locator(`${picture}:not([data-before])`).waitFor({ timeout: 30000 });
  // Every control of the editor stands inside the window.
  const inside = await editor.evaluate((node) =>
    [...node.querySelectorAll("textarea, button, input")].every((part) => {
      const box = part.getBoundingClientRect();
      return box.width > 0 && box.left >= 0 && box.right <= window.innerWidth && box.top >= 0 && box.bottom <= window.innerHeight;
    }),
  );
  await page.screenshot({ path: join(shots, shot) });
  await editor.locator(".diagram-editor-close").click();
  return { offered, loaded, refused: refused.startsWith("the change would break the picture: ") || refused, unchanged, saved: true, inside };
}

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`on_a_page_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/pictures`, width);
      try {
        await page.locator('.diagram[data-format="svg"][data-state="drawn"] .diagram-picture svg').waitFor({ timeout: 30000 });
        return await editOnce(page, page.locator(".block .diagram-edit"), '.diagram[data-format="svg"] .diagram-picture svg', logoFile, `page ${width}`, `picture-edit-page-${width}.png`);
      } finally {
        await context.close();
      }
    });
    await seen.step(`on_its_own_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      const page = await context.newPage();
      try {
        await page.goto(`${url}/d/${pictureDocument}`);
        await page.locator('.diagram-screen .diagram[data-state="drawn"] .diagram-picture svg').waitFor({ timeout: 30000 });
        return await editOnce(page, page.locator(".diagram-screen .diagram-edit"), ".diagram-screen .diagram .diagram-picture svg", pictureFile, `own ${width}`, `picture-edit-own-${width}.png`);
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
