// The status line's own parts in a browser against a running zenip server whose clock
// ZENIP_NOW fixed, at 1400, 900 and 390 px: the first progress run of a conversation
// drawn in its line and followed live until it ends; an agent waiting for the answers of
// a questions block brings "Open questions", which shows the block; a delegate an agent
// announced shows as starting, and ten wait minutes later as not started.
// Usage: node status_parts.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <scratch folder> <screenshot folder>
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, traceChannel } from "./browser.mjs";

const [webFolder, url, book, zenip, home, scratch, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const seen = new Observations();
const browser = await launch(webFolder);
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });
const runners = [];

const textIs = (page, selector, text) =>
  page.waitForFunction(([selector, text]) => document.querySelector(selector)?.textContent === text, [selector, text], {
    timeout: 30000,
  });
// Waits for a text that begins so and answers it, read in the same look: the line may
// move on right after.
const startsWith = async (page, selector, text) =>
  (
    await page.waitForFunction(
      ([selector, text]) => {
        const shown = document.querySelector(selector)?.textContent;
        return shown?.startsWith(text) === true ? shown : false;
      },
      [selector, text],
      { timeout: 30000 },
    )
  ).jsonValue();
const fits = async (page, selector, width) => {
  const box = await page.$eval(selector, (node) => node.getBoundingClientRect().toJSON());
  return box.left >= 0 && box.right <= width + 0.5;
};
const ask = async (page, body, openPanel) => {
  const id = (await rpc(page, "comment.add", { document: book, body, author: "user", page: "index" })).id;
  await openPanel();
  return id;
};

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await traceChannel(context);
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    // The panel's toggle shows once the document has a conversation.
    let panelOpen = false;
    const openPanel = async () => {
      if (!panelOpen) await page.click(".zc-toggle");
      panelOpen = true;
    };

    await seen.step(`first_run_${width}`, async () => {
      const thread = await ask(page, `Run the tests at ${width}`, openPanel);
      cli("comment", "reply", thread, "Running them", "--working");
      const go = join(scratch, `go-${width}`);
      const done = join(scratch, `done-${width}`);
      // Each step stands until the test lets the run go on.
      const script =
        `echo '::progress 1/2 first'; while [ ! -f '${go}' ]; do sleep 0.05; done; echo '::progress 2/2 second'; ` +
        `while [ ! -f '${done}' ]; do sleep 0.05; done`;
      const runner = spawn(zenip, ["progress", "run", `e2e${width}`, "--thread", thread, "--title", `End to end ${width}`, "--", "sh", "-c", script], {
        env,
        stdio: "ignore",
      });
      runners.push(runner);
      const ended = new Promise((done) => runner.on("close", done));
      const view = `.zc-thread[data-thread="${thread}"]`;
      const run = `${view} .zc-status-row .zc-status-run .progress-run`;
      let first;
      try {
        first = await startsWith(page, `${run} .progress-counts`, "1 passed");
      } catch {
        const status = (await rpc(page, "document.get", { target: book })).statuses?.[thread];
        const row = await page.evaluate((selector) => document.querySelector(selector)?.outerHTML ?? "no row", `${view} .zc-status-row`);
        const heard = await page.evaluate(() => window.zenipHeard.map((event) => `${event.kind}@${event.seq}`).join(" "));
        throw new Error(`no run in the line: ${JSON.stringify(status)} ${row} ${heard}`);
      }
      await page.$eval(view, (node) => node.scrollIntoView({ block: "center" }));
      await page.screenshot({ path: join(shots, `status-run-${width}.png`) });
      const drawn = {
        line: await page.textContent(`${view} .zc-status-line`),
        title: await page.textContent(`${run} .progress-title`),
        first,
        fits: await fits(page, run, width),
      };
      writeFileSync(go, "");
      const second = await startsWith(page, `${run} .progress-counts`, "2 passed");
      writeFileSync(done, "");
      await ended;
      // Once it ended the status is about the agent again, without a run.
      await page.waitForSelector(`${view} .zc-status-run`, { state: "detached", timeout: 30000 });
      return { ...drawn, second };
    });

    await seen.step(`open_questions_${width}`, async () => {
      const thread = await ask(page, `Check the plan at ${width}`, openPanel);
      cli("comment", "reply", thread, "Tell me.", "--until", "answers plan fragen");
      const view = `.zc-thread[data-thread="${thread}"]`;
      const button = `${view} .zc-status-button`;
      await textIs(page, button, "Open questions");
      const shown = {
        badge: await page.textContent(`${view} .zc-status-label`),
        line: await page.textContent(`${view} .zc-status-line`),
        fits: await fits(page, `${view} .zc-status-row`, width),
      };
      await page.click(button);
      await ready(page, "plan");
      const block = '[data-block-id="fragen"]';
      await page.waitForFunction(
        (selector) => {
          const box = document.querySelector(selector)?.getBoundingClientRect();
          return box !== undefined && box.bottom > 0 && box.top < window.innerHeight;
        },
        block,
        { timeout: 30000 },
      );
      const questions = await page.$$eval(`${block} .zq-slot`, (nodes) => nodes.length);
      await page.goto(`${url}/d/${book}/p/index`);
      await ready(page, "index");
      return { ...shown, address: new URL(page.url()).pathname.endsWith("/p/index"), questions };
    });

    await seen.step(`announced_${width}`, async () => {
      const thread = await ask(page, `Who looks at ${width}?`, openPanel);
      const name = `tester${width}`;
      cli("comment", "reply", thread, `I asked @${name} to look.`);
      const view = `.zc-thread[data-thread="${thread}"]`;
      // A wait in vain says what the server holds for the thread, what the line shows
      // and what the page heard: a status the server never made from one not drawn.
      const unseen = async (what) => {
        const status = (await rpc(page, "document.get", { target: book })).statuses?.[thread];
        const line = await page.evaluate((selector) => document.querySelector(selector)?.textContent ?? null, `${view} .zc-status-line`);
        const heard = await page.evaluate(() => window.zenipHeard.map((event) => `${event.kind}@${event.seq}`).join(" "));
        return new Error(`${what}: the server's status ${JSON.stringify(status)}, the line ${JSON.stringify(line)}, heard ${heard}`);
      };
      try {
        await textIs(page, `${view} .zc-status-line`, `Agent starts ${name}`);
      } catch {
        throw await unseen("not shown as starting");
      }
      const starting = await page.textContent(`${view} .zc-status-extra`);
      cli("clock", "advance", "10m");
      try {
        await startsWith(page, `${view} .zc-status-line`, "⚠");
      } catch {
        throw await unseen("not shown as not started");
      }
      return {
        starting,
        line: await page.textContent(`${view} .zc-status-line`),
        extra: await page.textContent(`${view} .zc-status-extra`),
        badge: await page.textContent(`${view} .zc-status-label`),
      };
    });
    await context.close();
  }
} finally {
  for (const runner of runners) runner.kill();
  await browser.close();
}
seen.print();
