// A person begins on the start page (the places offered, a name refused inline, a new
// document made and opened, a folder opened) and sets zenip up on the settings page
// (tabs, set and unset with the value's source, the consent text of a setting that
// sends data away, an integration turned on), in a browser against a running server.
// Usage: node start_settings.mjs <web folder> <server url> <repository place>
import { Observations, launch, pathOf } from "./browser.mjs";

const [webFolder, url, repository] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const source = (page, key) => page.getAttribute(`.setting[data-key="${key}"] .setting-source`, "data-source");

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();

  await seen.step("the_places", async () => {
    await page.goto(`${url}/`);
    await page.waitForSelector("#start .start-where option", { state: "attached", timeout: 30000 });
    return page.$$eval("#start .start-where option", (options) => options.map((option) => option.textContent));
  });

  await seen.step("a_name_without_letters_is_refused_inline", async () => {
    await page.fill("#start .start-name", "???");
    await page.click("#start .start-create");
    await page.waitForSelector('#start .start-answer[data-ok="false"]', { timeout: 30000 });
    return page.textContent("#start .start-answer");
  });

  await seen.step("a_new_document_opens", async () => {
    await page.fill("#start .start-name", " Hello, World! ");
    await page.selectOption("#start .start-where", repository);
    await page.click("#start .start-create");
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    return page.textContent("#page h1");
  });

  await seen.step("open_folder_opens_the_chosen_one", async () => {
    await page.goto(`${url}/`);
    await page.click("#start .start-choose");
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    return page.textContent("#page h1");
  });

  await seen.step("the_app_menu_opens_settings_and_a_folder", async () => {
    await page.goto(`${url}/`);
    await page.waitForSelector("#start .start-choose", { timeout: 30000 });
    const settings = await page.evaluate(() => window.zenipMenu("settings"));
    await page.waitForURL(/\/settings/, { timeout: 30000 });
    const folder = await page.evaluate(() => window.zenipMenu("open-folder"));
    await page.waitForURL(/\/d\//, { timeout: 30000 });
    await page.waitForSelector("#page h1", { timeout: 30000 });
    return { settings, folder, title: await page.textContent("#page h1") };
  });

  await seen.step("the_settings_tabs", async () => {
    await page.goto(`${url}/settings/appearance`);
    await page.waitForSelector('.setting[data-key="appearance.page_width"]', { timeout: 30000 });
    const tabs = await page.$$eval(".settings-tab", (links) => links.map((link) => link.dataset.tab));
    return { tabs, current: await page.getAttribute('.settings-tab[aria-current="page"]', "data-tab") };
  });

  // A choice is saved as soon as it is picked; "Use the default" takes it out again.
  await seen.step("set_and_unset", async () => {
    const key = "appearance.page_width";
    await page.selectOption(`.setting[data-key="${key}"] .setting-value`, "wide");
    await page.waitForSelector(`.setting[data-key="${key}"] .setting-source[data-source="file"]`, { timeout: 30000 });
    const set = await page.inputValue(`.setting[data-key="${key}"] .setting-value`);
    await page.click(`.setting[data-key="${key}"] .setting-unset`, { timeout: 30000 });
    // The default goes without saying: the line is there, and not shown.
    await page.waitForSelector(`.setting[data-key="${key}"] .setting-source[data-source="default"]`, { state: "attached", timeout: 30000 });
    return { set, after: await page.inputValue(`.setting[data-key="${key}"] .setting-value`) };
  });

  await seen.step("consent_comes_first", async () => {
    await page.goto(`${url}/settings/dictation`);
    const row = '.setting[data-key="dictation.cleanup"]';
    await page.waitForSelector(row, { timeout: 30000 });
    await page.check(`${row} .setting-value`);
    await page.waitForSelector(`${row} .setting-consent:not([hidden])`, { timeout: 30000 });
    const text = await page.textContent(`${row} .setting-consent`);
    await page.click(`${row} .setting-cancel`);
    return { text, source: await source(page, "dictation.cleanup"), checked: await page.isChecked(`${row} .setting-value`) };
  });

  await seen.step("an_integration_turned_on", async () => {
    await page.click('.settings-tab[data-tab="integrations"]');
    const row = '.integration[data-integration="slack"]';
    await page.waitForSelector(`${row} .integration-state`, { timeout: 30000 });
    const before = await page.getAttribute(`${row} .integration-state`, "data-enabled");
    await page.click(`${row} .integration-toggle`);
    await page.waitForSelector(`${row} .integration-state[data-enabled="true"]`, { timeout: 30000 });
    return { before, after: await page.getAttribute(`${row} .integration-state`, "data-enabled") };
  });
} finally {
  await browser.close();
}
seen.print();
