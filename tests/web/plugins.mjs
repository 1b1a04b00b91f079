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
  await page.waitForSelector(".plugin-trust", { timeout: 30000 });

  await seen.step("asks_trust", async () => ({
    button: await page.textContent(".plugin-trust-button"),
    folder: await page.textContent(".plugin-trust code"),
  }));

  await seen.step("trusted", async () => {
    await page.click(".plugin-trust-button");
    await page.waitForSelector(".cards-mounted .cards-card", { timeout: 30000 });
    // The page may draw the block again once its folder is trusted: the card is read
    // in the same turn in which it is found, never from a node that has gone.
    const drawn = await page.waitForFunction(
      () => {
        const card = document.querySelector(".cards-mounted .cards-card");
        if (card === null || document.querySelector('[data-plugin="cards"] style') === null) return null;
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
      },
      null,
      { timeout: 30000 },
    );
    return drawn.jsonValue();
  });
} finally {
  await browser.close();
}
seen.print();
