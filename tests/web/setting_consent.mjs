// The consent notice of a setting that sends data off this computer comes only for a
// value that sends, on the settings page at 1400x900, 1280x720, 1920x1080, 900x900 and
// 390x844: "Pictures from the web" set to "Ask first" or "Never load" is saved at once,
// without the notice; "Load" shows the notice first and is saved once allowed there; a
// notice goes once another value is chosen before it is answered.
// Each control is used where it shows (`document.elementFromPoint` finds it there).
// Usage: node setting_consent.mjs <web folder> <server url> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, rpc, until, stepInEachWindow } from "./browser.mjs";
import { drawn, inReach, pressWhereItShows } from "./reach.mjs";

const [webFolder, url, shots] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const key = "privacy.external_images";
const row = `.setting[data-key="${key}"]`;
const choice = `${row} .setting-value`;
const notice = `${row} .setting-consent`;

// Waits until the server holds `value` for the setting.
const saved = (value) => {
  let held;
  return until(
    async () => {
      held = (await rpc(url, "config.list", {})).settings.find((entry) => entry.key === key)?.value;
      return held === value;
    },
    () => `${key} saved as ${value} (the server holds ${held})`,
    { every: 50 },
  );
};

const noticeShown = (page) => page.isVisible(notice);

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "consent", async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  try {
    await page.goto(`${url}/settings/general`);
    await page.waitForSelector(choice, { timeout: 30000 });
    await page.evaluate((choice) => document.querySelector(choice).scrollIntoView({ block: "center" }), choice);
    await drawn(page);
    const found = { in_reach: await inReach(page, choice) };
    // The choices that send less than loading: saved at once, no notice.
    for (const value of ["ask", "block"]) {
      await page.selectOption(choice, value);
      await saved(value);
      await drawn(page);
      found[value] = { notice: await noticeShown(page) };
    }
    // Loading tells other hosts the page was opened: the notice asks first.
    await page.selectOption(choice, "load");
    await page.waitForSelector(`${notice}:not([hidden])`, { timeout: 30000 });
    await page.screenshot({ path: join(shots, `setting-consent-${width}x${height}.png`) });
    found.load = { notice: await noticeShown(page), allowed: await pressWhereItShows(page, `${row} .setting-allow`) };
    await saved("load");
    // "Load" again after "Ask first", and "Ask first" before the notice is answered: the
    // notice belongs to "Load" and goes with it, "Ask first" is saved and stays.
    await page.selectOption(choice, "ask");
    await saved("ask");
    await page.selectOption(choice, "load");
    await page.waitForSelector(`${notice}:not([hidden])`, { timeout: 30000 });
    await page.selectOption(choice, "ask");
    await saved("ask");
    await drawn(page);
    const noticeLeft = await noticeShown(page);
    const shownNow = await page.inputValue(choice);
    found.changed_mind = { notice: noticeLeft, allow_left: await pressWhereItShows(page, `${row} .setting-allow`), shown: shownNow };
    return found;
  } finally {
    await context.close();
  }
});
