// Pages walked while a Claude Code agent attached to the session is working, at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, each size in a new browser
// context: the working agent shows the pages' own animation, the pages ask the
// agent-assets route for nothing it does not have, and the console says no error.
// Usage: node agent_animation_quiet.mjs <web folder> <server url> <book id> <session>
import { Observations, launch, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, book, session] = process.argv.slice(2);
const seen = new Observations();
const wait = { timeout: 30000 };

const browser = await launch(webFolder);
await stepInEachWindow(browser, seen, "walk", async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const errors = [];
  const assets = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("request", (request) => {
    if (new URL(request.url()).pathname.startsWith("/api/agent-assets/")) assets.push(new URL(request.url()).pathname);
  });
  try {
    const animations = [];
    for (const address of [`/d/${book}`, `/d/${book}/p/guide/setup`, `/s/${session}`, `/d/${book}/p/reference/diagrams`]) {
      await page.goto(`${url}${address}`);
      // The agents' box holds the working agent's row once it is drawn, folded or not.
      const drawn = await page.waitForSelector('.agent-panel .agent[data-name="agent"] .agent-animation', { ...wait, state: "attached" });
      animations.push(await drawn.evaluate((node) => `${node.dataset.source}/${node.dataset.app}`));
    }
    return { animations: [...new Set(animations)], assets, errors };
  } finally {
    await context.close();
  }
});
