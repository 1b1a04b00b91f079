// "Start an agent…" on a computer with no agent tool zenip can start, in a browser
// against a running zenip server whose session has a lead and a long list of agents, at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, with the conversations panel
// closed and, beside the page, open: the answer that no tool is installed shows where the human looks,
// inside the window (`document.elementFromPoint` finds it there).
// Usage: node start_no_tool.mjs <web folder> <server url> <book id> <thread>
import { Observations, launch, openNarrowMenu, settled, stepInEachWindow } from "./browser.mjs";
import { drawn, middleOf, pressWhereItShows } from "./reach.mjs";

const [webFolder, url, book, thread] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const status = ".agent-start-status";
const answer = "No agent tool zenip can start is installed here.";

await stepInEachWindow(browser, seen, "start", async (width, height) => {
  const found = {};
  // A phone's conversations are a sheet over the whole window, the session's row under
  // it: there the panel is closed to reach the row.
  const panels = [["closed", `/d/${book}/p/index`], ...(width > 600 ? [["open", `/d/${book}/c/${thread}`]] : [])];
  for (const [panel, address] of panels) {
    const context = await browser.newContext({ viewport: { width, height } });
    try {
      const page = await context.newPage();
      await page.goto(`${url}${address}`);
      await page.waitForSelector('.agent-panel .agent[data-name="d20"]', { state: "attached", timeout: 30000 });
      if (panel === "open") await page.waitForSelector("#conversations:not([hidden]) .zc-thread.zc-open", { timeout: 30000 });
      // The reading place an earlier window left may bring the panel back: once it is
      // back, the panel is closed here.
      await settled(page, "index", { restored: true });
      if (panel === "closed" && (await page.isVisible(".zc-close"))) {
        await page.click(".zc-close");
        await page.waitForSelector("#conversations", { state: "hidden", timeout: 30000 });
      }
      await openNarrowMenu(page);
      const step = '.session-step[data-step="start-agent"]';
      await page.waitForSelector(step, { timeout: 30000 });
      await drawn(page);
      const pressed = await pressWhereItShows(page, step);
      await page.waitForFunction(({ status, answer }) => document.querySelector(status)?.textContent === answer, { status, answer }, { timeout: 30000 });
      await drawn(page);
      found[panel] = { pressed, answer: (await middleOf(page, status)) === null ? "out of sight" : "in sight" };
    } finally {
      await context.close();
    }
  }
  return found;
});
