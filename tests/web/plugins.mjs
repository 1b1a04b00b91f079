// A book plugin's block in a browser: first the offer to trust the book's folder, then,
// after "Trust this folder", the block drawn by the plugin's browser half with its parts
// and its style kept inside the block.
// Usage: node plugins.mjs <web folder> <server url> <book id>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(`${url}/d/${book}`);
  await page.waitForSelector(".plugin-trust", { timeout: 10000 });

  await seen.step("asks_trust", async () => ({
    button: await page.textContent(".plugin-trust-button"),
    folder: await page.textContent(".plugin-trust code"),
  }));

  await seen.step("trusted", async () => {
    await page.click(".plugin-trust-button");
    await page.waitForSelector(".cards-mounted .cards-card", { timeout: 10000 });
    await page.waitForFunction(() => document.querySelector('[data-plugin="cards"] style') !== null, null, {
      timeout: 5000,
    });
    return page.evaluate(() => {
      const card = document.querySelector(".cards-card");
      const stray = document.createElement("div");
      stray.className = "cards-card";
      document.body.append(stray);
      const outside = getComputedStyle(stray).outlineColor === "rgb(1, 2, 3)" ? "leaked" : "";
      stray.remove();
      const style = getComputedStyle(card);
      return {
        outline: `${style.outlineColor} ${style.outlineStyle} ${style.outlineWidth}`,
        outside,
        parts: Array.from(document.querySelectorAll("[data-zenip-part]")).map((node) => node.dataset.zenipPart),
      };
    });
  });
} finally {
  await browser.close();
}
seen.print();
