// A person opens the settings, reads the Git panel and picks a git program by typing a
// path, in a browser against a running zenip server, and prints what each step saw.
// Usage: node settings.mjs <web folder> <server url> <folder with a stand-in git> <text file>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, gitFolder, textFile] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const check = async (page, typed) => {
  await page.fill("#settings-git .git-path", typed);
  await page.click("#settings-git .git-choose");
  await page.waitForSelector("#settings-git .git-answer[data-ok]", { timeout: 30000 });
  return page.$eval("#settings-git .git-answer", (node) => ({ ok: node.dataset.ok, text: node.textContent }));
};

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();

  await seen.step("the_home_page_leads_there", async () => {
    await page.goto(`${url}/`);
    await page.click("a.home-settings");
    await page.waitForSelector(".settings-tabs", { timeout: 30000 });
    const path = new URL(page.url()).pathname;
    // The Git panel lies in the Integrations tab.
    await page.click('.settings-tab[data-tab="integrations"]');
    await page.waitForSelector("#settings-git .git-state", { timeout: 30000 });
    return path;
  });

  await seen.step("the_report", async () => ({
    state: await page.getAttribute("#settings-git .git-state", "data-state"),
    mode: await page.textContent('#settings-git [data-git="mode"] dd'),
  }));

  await seen.step("a_text_file_is_refused", async () => check(page, textFile));

  await seen.step("a_folder_with_git_is_accepted", async () => {
    const answer = await check(page, gitFolder);
    await page.waitForSelector('#settings-git .git-state[data-state="chosen"]', { timeout: 30000 });
    return { ...answer, program: await page.textContent('#settings-git [data-git="program"] dd') };
  });
} finally {
  await browser.close();
}
seen.print();
