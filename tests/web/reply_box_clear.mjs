// The conversations panel keeps its heading at its top and the open conversation's reply
// box at its foot: what the human brings into view above the reply box stands clear of
// both, at 1400, 900 and 390 px, beside the page and over the whole window. Each control
// (the suggested answers, the conversation's tools, a questions form's steps, the status
// line) is scrolled into view as the browser does for Tab, and the element at its
// centre must be the control itself. Usage:
//   node reply_box_clear.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// Scrolls the panel to its far end (`from`: "top" or "bottom"), brings each control of
// the open thread into view, and answers those whose centre shows something else. The
// panel is drawn where it was scrolled to before the control is brought into view, as
// between a reader's scroll and their Tab.
const coveredControls = (page, thread, selectors, from) =>
  page.evaluate(
    async ({ thread, selectors, from }) => {
      const panel = document.getElementById("conversations");
      const drawn = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const covered = [];
      for (const selector of selectors) {
        for (const control of document.querySelectorAll(`.zc-thread[data-thread="${thread}"] ${selector}`)) {
          panel.scrollTop = from === "top" ? 0 : panel.scrollHeight;
          await drawn();
          control.scrollIntoView({ block: "nearest" });
          const box = control.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          if (hit === null || !(hit === control || control.contains(hit))) {
            const name = (control.closest("label")?.textContent || control.textContent || selector).trim().slice(0, 30);
            covered.push(`${name} under ${hit === null ? "nothing" : hit.tagName.toLowerCase() + "." + [...hit.classList].join(".")}`);
          }
        }
      }
      return covered;
    },
    { thread, selectors, from },
  );

async function openThread(page, thread, wanted) {
  await page.click(`.zc-thread[data-thread="${thread}"] .zc-heading`);
  await page.waitForSelector(`.zc-thread[data-thread="${thread}"] ${wanted}`, { state: "visible", timeout: 30000 });
}

try {
  for (const [width, height] of [
    [1400, 900],
    [900, 900],
    [390, 844],
  ]) {
    for (const view of ["sidebar", "fullscreen"]) {
      await seen.step(`clear_${view}_${width}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width, { height });
        try {
          await page.waitForSelector(".zc-toggle:not([hidden])", { timeout: 30000 });
          // A conversation that needs the human opens the panel by itself.
          if (await page.$eval("#conversations", (panel) => panel.hidden)) await page.click(".zc-toggle");
          await page.waitForSelector("#conversations:not([hidden])", { timeout: 30000 });
          const choice = `.zc-view-choice[data-view="${view}"]`;
          if (await page.isVisible(choice)) await page.click(choice);
          await openThread(page, "c1", ".zc-suggestion");
          const below = [".zc-suggestion", ".zc-tools button", ".zc-tools input"];
          const above = [".zc-status-row", ".zc-heading"];
          const result = {
            below_the_thread: await coveredControls(page, "c1", below, "top"),
            above_the_thread: await coveredControls(page, "c1", above, "bottom"),
          };
          await page.screenshot({ path: join(shots, `reply-box-${view}-${width}.png`) });
          await page.click('.zc-thread[data-thread="c1"] .zc-heading');
          await openThread(page, "c2", ".zq-send");
          result.questions_form = await coveredControls(page, "c2", [".zq-send", ".zq-aside"], "top");
          await page.screenshot({ path: join(shots, `reply-box-questions-${view}-${width}.png`) });
          return result;
        } finally {
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
  seen.print();
}
