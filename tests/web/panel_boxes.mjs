// The conversations panel open, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844,
// each window a new browser context on a conversation's address:
//   suggested  the file of the conversation's message opened in the peek by a press of
//              its chip; the reply's suggested answers are then pressed where they show,
//              also after a wheel over the panel and once scrolled into view;
//   agents     "Agents (1)" pressed where it shows (in the panel's column beside the
//              page, in the top bar where the panel is a sheet over the window): its box
//              opens with "Start an agent" in reach, and a press of it opens the form.
// Usage: node panel_boxes.mjs <web folder> <server url> <book id> <screenshot folder> <part>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, stepInEachWindow } from "./browser.mjs";
import { drawn, inReach, middleOf, pressWhereItShows } from "./reach.mjs";

const [webFolder, url, book, shots, part] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

const thread = '#conversations:not([hidden]) .zc-thread.zc-open[data-thread="c1"]';
const suggestion = (answer) => `${thread} .zc-suggestion:text-is("${answer}")`;

async function opened(width, height) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  await page.goto(`${url}/d/${book}/c/c1`);
  await page.waitForSelector('html[data-shortcuts="ready"]', { state: "attached", timeout: 30000 });
  await page.waitForSelector(`${thread} .zc-suggestion`, { timeout: 30000 });
  await page.waitForSelector("html:not([data-float-held])", { state: "attached", timeout: 30000 });
  await drawn(page);
  return { context, page };
}

// The answers not in reach where they show: as they stand once the peek has opened,
// after a wheel over the conversation and once each is scrolled into view.
async function answersOutOfReach(page) {
  const answers = ["Fine", "Not fine"];
  const ids = await page.evaluate(
    ({ thread, answers }) =>
      answers.map((answer) => {
        const button = [...document.querySelectorAll(`${thread} .zc-suggestion`)].find((node) => node.textContent.trim() === answer);
        if (button === undefined) return null;
        button.id = `answer-${answers.indexOf(answer)}`;
        return button.id;
      }),
    { thread, answers },
  );
  const out = new Set();
  const look = async (when) => {
    for (const [at, id] of ids.entries()) if (id === null || !(await inReach(page, `#${id}`))) out.add(`${answers[at]} ${when}`);
  };
  await look("as opened");
  // Over the conversations panel, which stands below the peek where it shares the window.
  const box = await page.evaluate(() => document.querySelector("#conversations").getBoundingClientRect().toJSON());
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, 600);
  await drawn(page);
  await look("after a wheel");
  for (const id of ids) if (id !== null) await page.evaluate((id) => document.getElementById(id).scrollIntoView({ block: "nearest" }), id);
  await drawn(page);
  await look("scrolled into view");
  return [...out];
}

const parts = {
  async suggested(page, width) {
    await page.waitForSelector(`${thread} .zc-file-ref`, { timeout: 30000 });
    // Once the page has taken the reader's place back, the chip brought into view.
    await page.waitForFunction(() => performance.getEntriesByName("zenip-reading-restored").length > 0, null, { timeout: 30000 });
    await page.evaluate((chip) => document.querySelector(chip).scrollIntoView({ block: "nearest" }), `${thread} .zc-file-ref`);
    await drawn(page);
    const found = { chip_pressed: await pressWhereItShows(page, `${thread} .zc-file-ref`) };
    await page.waitForSelector(".peek-panel:not([hidden]) .peek-text", { timeout: 30000 });
    await drawn(page);
    await page.screenshot({ path: join(shots, `panel-boxes-suggested-${width}.png`) });
    found.answers_out_of_reach = await answersOutOfReach(page);
    await page.screenshot({ path: join(shots, `panel-boxes-suggested-scrolled-${width}.png`) });
    return found;
  },
  async agents(page, width) {
    const badge = ".float-dock:not([data-served]) > .agent-panel .float-badge";
    await page.waitForSelector(badge, { timeout: 30000 });
    // In the panel's column it scrolls with the conversations: the human scrolls to it.
    await page.evaluate((badge) => document.querySelector(badge).scrollIntoView({ block: "nearest" }), badge);
    await drawn(page);
    // Folded where it stands (in the bar always): unfolded by a press where it shows.
    const folded = await page.evaluate((badge) => document.querySelector(badge).closest(".agent-panel").dataset.folded !== undefined, badge);
    const found = { badge_pressed: folded ? await pressWhereItShows(page, badge) : true };
    const start = ".float-dock:not([data-served]) > .agent-panel:not([data-folded]) .agent-start-open";
    await page.waitForSelector(start, { timeout: 30000 });
    // Where the box stands in a column that scrolls, the human scrolls to the button.
    await page.evaluate((start) => document.querySelector(start).scrollIntoView({ block: "nearest" }), start);
    await drawn(page);
    await page.screenshot({ path: join(shots, `panel-boxes-agents-${width}.png`) });
    found.start_pressed = (await middleOf(page, start)) !== null && (await pressWhereItShows(page, start));
    if (found.start_pressed) {
      await page.waitForSelector(".agent-panel .agent-start:not([hidden])", { timeout: 30000 });
      found.form_shown = await page.isVisible(".agent-panel .agent-start:not([hidden])");
    }
    return found;
  },
};

await stepInEachWindow(browser, seen, part, async (width, height) => {
  const { context, page } = await opened(width, height);
  try {
    return await parts[part](page, width);
  } finally {
    await context.close();
  }
});
