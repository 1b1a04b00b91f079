// The peek at a file only another branch holds, at 1400x900, 1280x720, 1920x1080,
// 900x900 and 390x844: a message names src/lib.rs, which the checked-out branch lacks;
// the peek says the file does not exist, and the branch picked in its menu (pressed
// where it shows) asks for the file there and shows it, on that branch.
// Usage: node peek_other_branch.mjs <web folder> <server url> <book id> <thread> <screenshots>
import { join } from "node:path";
import { Observations, launch, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, book, thread, shots] = process.argv.slice(2);
const seen = new Observations();

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "other_branch", async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const asked = [];
  page.on("request", (request) => {
    const method = request.url().endsWith("/api/rpc") ? request.postDataJSON()?.method : undefined;
    if (method === "peek.file" || method === "peek.switch") asked.push(method);
  });
  try {
    await page.goto(`${url}/d/${book}/c/${thread}`);
    await page.waitForSelector(".zc-file-ref", { timeout: 30000 });
    await page.click(".zc-file-ref");
    await page.waitForFunction(() => document.querySelector(".peek-panel:not([hidden]) .peek-status")?.textContent !== "", null, { timeout: 30000 });
    await page.waitForFunction(() => document.querySelectorAll(".peek-branches option").length > 1, null, { timeout: 30000 });
    const missing = (await page.textContent(".peek-status")).replace(/^.*\/src\//, "…/src/");
    const menu = page.locator(".peek-branches");
    await menu.scrollIntoViewIfNeeded();
    const box = await menu.boundingBox();
    const reached = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x, y)?.classList.contains("peek-branches") ?? false,
      [box.x + box.width / 2, box.y + box.height / 2],
    );
    await menu.selectOption("feat");
    await page.waitForSelector(".peek-panel .peek-on-branch", { timeout: 30000 });
    await page.waitForSelector(".peek-panel .peek-text", { timeout: 30000 });
    const shown = await page.evaluate(() => ({
      name: document.querySelector(".peek-name").textContent,
      branch: document.querySelector(".peek-on-branch").textContent,
      text: document.querySelector(".peek-text").textContent,
      status: document.querySelector(".peek-status").textContent,
      picked: document.querySelector(".peek-branches").value,
    }));
    await page.screenshot({ path: join(shots, `peek-other-branch-${width}x${height}.png`) });
    return { missing, menu_in_reach: reached, asked, ...shown };
  } finally {
    await context.close();
  }
});
