// A person looks at a figma block: the component drawn in its frame with the pulled
// file's tokens, the inspector for a clicked element, the layers list, a conversation
// on one layer shown as its badge, and a block whose file is not pulled with the pull
// command to copy. Usage:
//   node figma.mjs <web folder> <server url> <book id>
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const at = (key) => `/d/${book}/p/${key}`;

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.goto(`${url}${at("page")}`);
  await ready(page, "page");

  await seen.step("the_frame_draws_with_the_tokens", async () => {
    await page.waitForSelector(".figma-block iframe.figma-frame");
    const frame = page.frameLocator(".figma-block iframe.figma-frame");
    await frame.locator('[data-name="Card"]').waitFor();
    const card = await frame.locator('[data-name="Card"]').evaluate((node) => ({
      background: getComputedStyle(node).backgroundColor,
      body: getComputedStyle(node.ownerDocument.body).width,
      ran: node.ownerDocument.body.dataset.ran ?? null,
      picture: node.querySelector("img").getAttribute("src").startsWith("data:image/svg+xml;base64,"),
    }));
    return { ...card, sandbox: await page.getAttribute(".figma-frame", "sandbox") };
  });

  await seen.step("the_inspector_names_the_tokens_of_a_clicked_element", async () => {
    const frame = page.frameLocator(".figma-block iframe.figma-frame");
    await frame.locator('button:has-text("Save")').click();
    await page.waitForSelector(".figma-selection");
    return {
      modes: await page.$$eval(".figma-modes li", (items) => items.map((item) => item.textContent)),
      tokens: await page.$$eval(".figma-selection .figma-token code", (items) => items.map((item) => item.textContent)),
      weight: await page.textContent('.figma-selection [data-token="--font/weight"] .figma-token-shown'),
      styles: await page.$$eval(".figma-selection .figma-text-style", (items) => items.map((item) => item.textContent)),
      layer: await page.getAttribute(".figma-layer-current", "data-part"),
    };
  });

  await seen.step("layers_are_listed_and_take_a_conversation", async () => {
    const layers = await page.$$eval(".figma-layer", (items) => items.map((item) => item.dataset.part));
    // From the frame: the clicked element's layer, through the inspector's button.
    await page.frameLocator(".figma-block iframe.figma-frame").locator('button:has-text("Cancel")').click();
    await page.click(".figma-selection .figma-comment-layer");
    await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
    await page.keyboard.type("Cancel should be quieter.");
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector('.figma-layer[data-part="Card/Button[2]"] + .zc-badge[data-number]', { timeout: 30000 });
    return { layers, badge: await page.getAttribute('.figma-layer[data-part="Card/Button[2]"] + .zc-badge', "data-number") };
  });

  await seen.step("an_unpulled_file_offers_the_pull_command", async () => {
    await page.goto(`${url}${at("unpulled")}`);
    await ready(page, "unpulled");
    await page.waitForSelector(".figma-pull code");
    return {
      command: await page.textContent(".figma-pull code"),
      diagnostics: await page.$$eval(".figma-diagnostic", (items) => items.length),
    };
  });
} finally {
  await browser.close();
}
seen.print();
