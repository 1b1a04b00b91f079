// The human's view of an agent in a browser against a running zenip server with the
// stand-in herdr, at 1400, 900 and 390 px, with a conversation open in the panel beside
// the page (closed again on a phone, where it covers the window): the
// settings the agent runs with, a failed switch of its model, a working switch of its
// permission mode (at 1400), whether each part of the view stands in sight (at 1400 also
// with the panel closed again, the dock in the margin beside the text), and the
// Terminal button of an agent that has no pane.
// Usage: node agent_view.mjs <web folder> <server url> <book id> <thread id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, book, thread, shots] = process.argv.slice(2);
const seen = new Observations();
const wait = { timeout: 30000 };
const widths = [
  [1400, 900],
  [900, 900],
  [390, 844],
];
const controls = '.agent-controls[data-agent="agent"]';
const picked = (page, setting) =>
  page.$eval(`${controls} select[data-setting="${setting}"]`, (select) => select.selectedOptions[0]?.textContent ?? "");
// The line under the controls once it says what came of the last step.
const said = async (page) => {
  await page.waitForFunction(
    (selector) => !["", "…"].includes(document.querySelector(selector)?.textContent ?? ""),
    `${controls} .agent-control-status`,
    wait,
  );
  return page.textContent(`${controls} .agent-control-status`);
};

// The parts of the view the human cannot see or reach where they stand, as the view
// opened: the middle of each must show the part itself.
const outOfSight = (page) =>
  page.evaluate((box) => {
    const parts = {
      model: `${box} select[data-setting="model"]`,
      effort: `${box} select[data-setting="effort"]`,
      permission: `${box} select[data-setting="permission"]`,
      result: `${box} .agent-control-status`,
      pane: ".agent-screen-text",
    };
    const hidden = [];
    for (const [name, selector] of Object.entries(parts)) {
      const node = document.querySelector(selector);
      if (node === null) {
        hidden.push(`${name}: missing`);
        continue;
      }
      const rect = node.getBoundingClientRect();
      const x = rect.left + Math.min(rect.width / 2, 20);
      const y = rect.top + rect.height / 2;
      const hit = x >= 0 && y >= 0 && x < window.innerWidth && y < window.innerHeight ? document.elementFromPoint(x, y) : null;
      if (rect.height === 0 || hit === null || !(hit === node || node.contains(hit))) {
        hidden.push(`${name} under ${hit === null ? "the window's edge" : hit.className || hit.tagName}`);
      }
    }
    return hidden;
  }, controls);

async function openAgents(page) {
  await page.waitForSelector(".agent-panel:not([hidden])", { state: "attached", timeout: 30000 });
  if (await page.$eval(".agent-panel", (box) => box.dataset.folded !== undefined)) await page.click(".agent-panel .float-badge");
  await page.waitForSelector(".agent-panel:not([data-folded])", wait);
}

const browser = await launch(webFolder);
try {
  for (const [width, height] of widths) {
    await seen.step(`${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height } });
      try {
        const page = await context.newPage();
        await page.goto(`${url}/d/${book}/c/${thread}`);
        await page.waitForSelector("#conversations:not([hidden])", wait);
        // On a phone the conversation is a sheet over the whole window: the human
        // closes it to reach the agents.
        if (width < 860) await page.click(".zc-close");
        await openAgents(page);
        await page.click('.agent-panel .agent[data-name="agent"] .agent-name');
        await page.waitForSelector(`${controls} select[data-setting="model"]`, wait);
        const shown = { model: await picked(page, "model"), permission: await picked(page, "permission") };

        await page.selectOption(`${controls} select[data-setting="model"]`, "sonnet");
        shown.status = await said(page);
        shown.model_after = await picked(page, "model");
        if (width === 1400) {
          await page.selectOption(`${controls} select[data-setting="permission"]`, "supervised");
          shown.switched = { status: await said(page), permission: await picked(page, "permission") };
        }
        await page.screenshot({ path: join(shots, `agent-view-${width}.png`) });
        shown.in_sight = await outOfSight(page);

        // Beside the text, with the panel closed, the view stands whole as well.
        if (width === 1400) {
          await page.click(".zc-close");
          await page.waitForSelector('.float-dock[data-place="margin"]', wait);
          await page.screenshot({ path: join(shots, `agent-view-margin-${width}.png`) });
          shown.in_sight_beside_the_text = await outOfSight(page);
        }
        const outsider = '.agent-panel .agent[data-name="outsider"]';
        await page.click(`${outsider} .agent-reveal`);
        const note = await page.waitForSelector(`${outsider} .agent-reveal-said`, wait);
        shown.no_pane = {
          said: await note.textContent(),
          warning: await note.evaluate((node) => node.classList.contains("agent-warning")),
        };
        await page.screenshot({ path: join(shots, `agent-view-no-pane-${width}.png`) });
        return shown;
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
  seen.print();
}
