// The desktop app's pages in a browser without the app: the update window's page
// outside the app, the same page with a stand-in bridge (the app's user agent and a
// recording `window.zenipApp`), and the app's built-in start page.
// Usage: node app_pages.mjs <web folder> <server url> <built-in page file>
import { Observations, launch } from "./browser.mjs";

const [webFolder, url, builtin] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const appAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) zenip-app/0.7.1";

// A bridge that answers update_state with `state` and records every call.
const standInBridge = (state) => {
  window.calls = [];
  window.zenipApp = {
    invoke(cmd, args) {
      window.calls.push(cmd);
      if (cmd === "update_state") return Promise.resolve(state);
      if (cmd === "update_close") return Promise.resolve(true);
      return Promise.resolve(null);
    },
  };
};
const baseState = {
  phase: "available", installed: "0.7.1", version: "0.8.0", notes: "Faster pages", downloaded: 0, total: null,
  error: null, whats_new: null,
  changelog: [{ version: "0.8.0", entries: [] }, { version: "0.7.1", entries: [] }, { version: "0.7.0", entries: [] }],
};

try {
  await seen.step("outside_the_app", async () => {
    const page = await browser.newPage();
    await page.goto(`${url}/update.html`);
    await page.waitForSelector('#update[data-ready="true"]', { timeout: 30000 });
    return page.textContent("#update");
  });

  await seen.step("an_offered_update_installs", async () => {
    const context = await browser.newContext({ userAgent: appAgent });
    await context.addInitScript(standInBridge, baseState);
    const page = await context.newPage();
    await page.goto(`${url}/update.html`);
    await page.waitForSelector('#update[data-phase="available"]', { timeout: 30000 });
    const offered = await page.textContent("#update p");
    await page.click("text=Install and restart");
    await page.evaluate((state) => window.dispatchEvent(new CustomEvent("zenip-update",
      { detail: { ...state, phase: "downloading", downloaded: 50, total: 200 } })), baseState);
    await page.waitForSelector('#update[data-phase="downloading"]', { timeout: 30000 });
    const progress = await page.getAttribute("#update progress", "value");
    await page.keyboard.press("Escape");  // ignored while downloading
    const calls = await page.evaluate(() => window.calls);
    return { title: await page.title(), offered, progress, calls };
  });

  await seen.step("whats_new", async () => {
    const context = await browser.newContext({ userAgent: appAgent });
    await context.addInitScript(standInBridge, { ...baseState, phase: "idle",
      whats_new: { from: "0.7.0", version: "0.7.1", changelog: [] } });
    const page = await context.newPage();
    await page.goto(`${url}/update.html?view=whats-new`);
    await page.waitForSelector(".releases", { timeout: 30000 });
    const shown = await page.$$eval(".release", (items) => items.map((i) => `${i.querySelector("h2").textContent}${i.classList.contains("new") ? " new" : ""}`));
    await page.click("text=Done");
    await page.waitForFunction(() => window.calls.includes("update_close"));
    await page.evaluate((state) => window.dispatchEvent(new CustomEvent("zenip-update", { detail: state })), baseState);
    return { title: await page.title(), shown, calls: await page.evaluate(() => window.calls),
             after: await page.textContent("#update p") };
  });

  // An entry's text with inline code, bold and links; an address that is no web or mail
  // address stays text.
  await seen.step("whats_new_entry_marks", async () => {
    const context = await browser.newContext({ userAgent: appAgent });
    const text = "Run `zenip open` **now**, see [the guide](https://example.com/guide).\nNot [a link](javascript:alert(1)) <b>x</b>";
    await context.addInitScript(standInBridge, { ...baseState, phase: "idle",
      whats_new: { from: "0.7.0", version: "0.7.1", changelog: [{ version: "0.7.1", entries: [{ type: "added", title: "Marks", text }] }] } });
    const page = await context.newPage();
    await page.goto(`${url}/update.html?view=whats-new`);
    const entry = await page.waitForSelector('.release li[data-type="added"]', { timeout: 30000 });
    const answer = await entry.evaluate((node) => ({
      code: Array.from(node.querySelectorAll("code"), (item) => item.textContent),
      bold: Array.from(node.querySelectorAll("strong"), (item) => item.textContent),
      links: Array.from(node.querySelectorAll("a"), (item) => [item.textContent, item.getAttribute("href")]),
      lines: node.querySelectorAll("br").length,
      markup: node.querySelectorAll("b").length,
      text: node.textContent,
    }));
    await context.close();
    return answer;
  });

  await seen.step("the_built_in_page", async () => {
    const page = await browser.newPage();
    await page.goto(`file://${builtin}`);
    const starting = await page.textContent("#state");
    await page.evaluate(() => window.zenipFailed("first"));
    await page.evaluate(() => window.zenipFailed("<b>not markup</b>"));
    const failed = { text: await page.textContent("#state"), blocks: await page.$$eval("#state pre", (b) => b.length),
                     bold: await page.$$eval("#state b", (b) => b.length) };
    await page.click("text=Try again");
    return { starting, failed, again: await page.textContent("#state") };
  });
} finally {
  await browser.close();
}
seen.print();
