// A page's own raw HTML at every window size: a script inside an SVG picture neither
// runs nor shows its text, an element of the page's own keeps its data attribute, and
// none takes the marks the pages find their places and controls by (a block's key, the
// class of the Conversations button). Screenshots go to the folder given.
// Usage: node raw_html_marks.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

await stepInEachWindow(browser, seen, "raw_html", async (width, height) => {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
  try {
    await page.waitForSelector("#page .page-content my-element", { timeout: 30000 });
    await page.screenshot({ path: join(shots, `raw-html-marks-${width}x${height}.png`) });
    return page.evaluate(() => {
      const content = document.querySelector("#page .page-content");
      const custom = content.querySelector("my-element");
      return {
        script_text_shown: content.textContent.includes("__pwn"),
        script_ran: window.__pwn !== undefined,
        text_after: content.textContent.includes("after the picture"),
        custom_text: custom.textContent,
        custom_block: custom.hasAttribute("data-block"),
        custom_class: custom.getAttribute("class"),
        blocks_named_raw: document.querySelectorAll('[data-block="raw4/1"]').length,
        toggles_in_content: content.querySelectorAll(".zc-toggle").length,
        data_kept: content.querySelector('div[data-a="b"]')?.textContent ?? null,
      };
    });
  } finally {
    await context.close();
  }
});
