// The settings page's Plugins tab: the plugins the server knows with where they come
// from, an empty folder refused, a book's folder trusted there, and that book's plugin
// then drawn without asking.
// Usage: node settings_plugins.mjs <web folder> <server url> <book id> <book folder>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, book, folder] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();

  await seen.step("the_plugins_tab", async () => {
    await page.goto(`${url}/settings/plugins`);
    await page.waitForSelector('.plugin-list[data-loaded="true"]', { timeout: 30000 });
    const origins = await page.$$eval(".plugin-entry", (entries) => [...new Set(entries.map((entry) => entry.dataset.origin))]);
    return {
      current: await page.getAttribute('.settings-tab[aria-current="page"]', "data-tab"),
      settings: await page.$$eval('.settings-section[data-area="plugins"] .setting', (rows) => rows.map((row) => row.dataset.key)),
      origins,
      queue: (await page.$('.plugin-entry[data-plugin="queue"] .plugin-fences')) !== null,
    };
  });

  await seen.step("an_empty_folder_is_refused", async () => {
    await page.click(".plugin-trust-add");
    return page.textContent(".plugin-trust-answer");
  });

  await seen.step("the_books_folder_trusted", async () => {
    await page.fill(".plugin-trust-folder", folder);
    await page.click(".plugin-trust-add");
    const handle = await page.waitForFunction(
      (wanted) => {
        const input = document.querySelector('.setting[data-key="plugins.trusted"] .setting-value');
        return input !== null && input.value.includes(wanted) ? input.value : null;
      },
      folder,
      { timeout: 30000 },
    );
    return handle.jsonValue();
  });

  await seen.step("its_plugin_draws_without_asking", async () => {
    await page.goto(`${url}/d/${book}`);
    await page.waitForSelector(".cards-mounted .cards-card", { timeout: 30000 });
    return { asks: (await page.$(".plugin-trust")) !== null };
  });
} finally {
  await browser.close();
}
seen.print();
