// The status line's own parts in a browser against a running zenip server, at 1400,
// 900 and 390 px: its label as a badge; while an agent waits with `zenip wait` a
// message no pushed agent takes shows that agent following along; an agent's wait for
// a page property brings a "Set …" button, and pressing it sets the property, which
// ends the wait.
// Usage: node status_actions.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync, spawn } from "node:child_process";
import { Observations, launch, openAt, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });

const lineIs = (page, selector, text) =>
  page.waitForFunction(([selector, text]) => document.querySelector(selector)?.textContent === text, [selector, text], {
    timeout: 30000,
  });

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    const thread = await rpc(page, "comment.add", { document: book, body: `Look at ${width}`, author: "user", page: "index" });
    const view = `.zc-thread[data-thread="${thread.id}"]`;
    const line = `${view} .zc-status-line`;

    await seen.step(`no_agent_${width}`, async () => {
      await lineIs(page, line, "No agent is attached to take your message");
      await page.click(".zc-toggle");
      await page.waitForSelector(line, { timeout: 30000 });
      return { label: await page.textContent(`${view} .zc-status-label`), group: await page.getAttribute(line, "data-group") };
    });

    await seen.step(`following_${width}`, async () => {
      const waiter = spawn(zenip, ["wait", "--session", "fixture", "--kind", "page_created", "--timeout", "60000"], { env });
      try {
        await lineIs(page, line, "An agent waiting with zenip wait follows along");
        const following = { group: await page.getAttribute(line, "data-group"), label: await page.$$(`${view} .zc-status-label`) };
        waiter.kill("SIGTERM");
        await lineIs(page, line, "No agent is attached to take your message");
        return { group: following.group, labels: following.label.length, back: true };
      } finally {
        waiter.kill("SIGTERM");
      }
    });

    await seen.step(`set_button_${width}`, async () => {
      const value = `Ready at ${width}`;
      cli("comment", "reply", thread.id, "Tell me when it is ready.", "--until", `index status=${value}`);
      const button = `${view} .zc-status-button`;
      await page.waitForSelector(button, { timeout: 30000 });
      const shown = {
        label: await page.textContent(button),
        badge: await page.textContent(`${view} .zc-status-label`),
        group: await page.getAttribute(line, "data-group"),
      };
      await page.click(button);
      await page.waitForSelector(button, { state: "detached", timeout: 30000 });
      const property = (await rpc(page, "page.get", { document: book, page: "index" }))?.properties?.find((p) => p.name === "status")?.value;
      const box = await page.$eval(`${view} .zc-status-row`, (node) => node.getBoundingClientRect().toJSON());
      return { ...shown, property, line_after: await page.textContent(line), fits: box.right <= width + 0.5 };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
