// The status line's own parts in a browser against a running zenip server, at 1400,
// 900 and 390 px: its label as a badge; while an agent waits with `zenip wait` a
// message no pushed agent takes shows that agent following along, also in the moment
// between two waits of its loop when none waits; an agent's wait for
// a page property brings a "Set …" button, and pressing it sets the property, which
// ends the wait.
// Usage: node status_actions.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync, spawn } from "node:child_process";
import { Observations, launch, openAt, ready, rpc, traceChannel } from "./browser.mjs";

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
    // The events the page hears, to know when a wait has ended and the next has begun.
    await traceChannel(page);
    await page.reload();
    await ready(page, "index");
    const thread = await rpc(page, "comment.add", { document: book, body: `Look at ${width}`, author: "user", page: "index" });
    const view = `.zc-thread[data-thread="${thread.id}"]`;
    const line = `${view} .zc-status-line`;

    await seen.step(`no_agent_${width}`, async () => {
      await lineIs(page, line, "No agent is attached to take your message");
      await page.click(".zc-toggle");
      await page.waitForSelector(line, { timeout: 30000 });
      return { label: await page.textContent(`${view} .zc-status-label`), group: await page.getAttribute(line, "data-group") };
    });

    await seen.step(`between_waits_${width}`, async () => {
      const heard = () => page.evaluate(() => window.zenipHeard.filter((event) => event.kind === "listeners_changed").length);
      const heardMore = (count) =>
        page.waitForFunction((count) => window.zenipHeard.filter((event) => event.kind === "listeners_changed").length > count, count, {
          timeout: 30000,
        });
      // The first wait of the loop ends by itself after a moment.
      const first = spawn(zenip, ["wait", "--session", "fixture", "--kind", "page_created", "--timeout", "2000"], { env });
      const firstEnded = new Promise((done) => first.on("exit", done));
      await lineIs(page, line, "An agent waiting with zenip wait follows along");
      // Every text the thread's status line shows from here on.
      await page.evaluate(([view, line]) => {
        window.lineTexts = [];
        const note = () => window.lineTexts.push(document.querySelector(line)?.textContent ?? "");
        new MutationObserver(note).observe(document.querySelector(view), { subtree: true, childList: true, characterData: true });
      }, [view, line]);
      const before = await heard();
      await firstEnded;
      await heardMore(before);  // the page heard that nobody waits
      const second = spawn(zenip, ["wait", "--session", "fixture", "--kind", "page_created", "--timeout", "60000"], { env });
      try {
        await heardMore(before + 1);  // and that the next wait began
        await lineIs(page, line, "An agent waiting with zenip wait follows along");
        const shown = await page.evaluate(() => [...new Set(window.lineTexts)]);
        return { shown: shown.filter((text) => text !== "An agent waiting with zenip wait follows along") };
      } finally {
        second.kill("SIGTERM");
      }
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
