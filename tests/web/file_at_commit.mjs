// A message's reference to a line of a file as a commit holds it, in a browser against a
// running zenip server, at 1400, 900 and 390 px: pressing its chip, or its number in the
// message's text, asks for the file at that commit and shows it with the line marked,
// the commit named, and the repository's branches in the branch menu.
// Usage: node file_at_commit.mjs <web folder> <server url> <book id> <thread> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, traceCalls } from "./browser.mjs";

const [webFolder, url, book, thread, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const message = `.zc-thread[data-thread="${thread}"] .zc-message[data-author="agent"]`;

try {
  for (const width of [1400, 900, 390]) {
    for (const [by, target] of [["chip", `${message} .zc-file-ref`], ["number", `${message} .zc-ref-link`]]) {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      await traceCalls(context);
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/c/${thread}`);
      await ready(page, "index");
      await seen.step(`${by}_${width}`, async () => {
        await page.waitForSelector(target, { timeout: 30000 });
        await page.click(target);
        await page.waitForSelector(".peek-panel:not([hidden]) .peek-line-marked", { timeout: 30000 });
        // The menu is filled once the branches have come.
        await page.waitForSelector(".peek-panel .peek-branches:not([hidden]) option", { state: "attached", timeout: 30000 });
        await page.screenshot({ path: join(shots, `peek-at-commit-${by}-${width}.png`) });
        return page.evaluate(() => {
          const asked = window.zenipCalls.filter((call) => call.method === "peek.file");
          const menu = document.querySelector(".peek-panel .peek-branches");
          return {
            asked_at: asked.length > 0 && asked.every((call) => typeof call.params.at === "string" && call.params.at !== ""),
            marked: [...document.querySelectorAll(".peek-panel .peek-line-marked")].map((node) => `${node.dataset.line}: ${node.textContent}`),
            title: document.querySelector(".peek-panel .peek-title").textContent.replace(/\s*[\d.]+ (bytes|KiB|MiB)/, " "),
            branches: [...menu.options].map((option) => option.value).filter((value) => value !== "").sort(),
            chosen: menu.value,
            failure: document.querySelector(".peek-panel .peek-status").textContent,
          };
        });
      });
      await context.close();
    }
  }
} finally {
  await browser.close();
}
seen.print();
