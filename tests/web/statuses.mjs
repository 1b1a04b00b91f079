// Status lines in a browser against a running zenip server whose clock ZENIP_NOW fixed:
// the human's message sent to the resting agent, three wait minutes later quiet with a
// check-in notice that stands at its time among the messages, the session list counting
// the groups and following them live, and no lines once the flag is off.
// Usage: node statuses.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync } from "node:child_process";
import { Observations, launch, openAt, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const cli = (...args) => {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  return execFileSync(zenip, args, { env, encoding: "utf8" });
};
const thread = '.zc-thread[data-thread="c1"]';
const line = `${thread} .zc-status-line`;
const lineStartsWith = async (page, text) => {
  try {
    await page.waitForFunction(
      ([selector, start]) => document.querySelector(selector)?.textContent?.startsWith(start) === true,
      [line, text],
      { timeout: 30000 },
    );
  } catch {
    const shown = await page.evaluate((selector) => document.querySelector(selector)?.outerHTML ?? "no thread", thread);
    throw new Error(`no line starting "${text}": ${shown}`);
  }
};

try {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, 1400, { height: 900 });
  await rpc(page, "comment.add", { document: book, body: "Please look", author: "user", page: "index" });

  await seen.step("sent", async () => {
    await lineStartsWith(page, "Sent to Claude");
    return {
      group: await page.getAttribute(line, "data-group"),
      line: await page.textContent(line),
      toggle: await page.textContent(".zc-toggle"),
    };
  });

  // The session list beside it, drawn while the thread is sent.
  const home = await context.newPage();
  const groupsShow = async (text) => {
    await home.waitForFunction((want) => document.querySelector(".home-session .home-groups")?.textContent === want, text, {
      timeout: 30000,
    });
    return home.textContent(".home-session .home-groups");
  };
  await seen.step("session_list_sent", async () => {
    await home.goto(`${url}/`);
    await home.waitForSelector(".home-session", { timeout: 30000 });
    return groupsShow("1 working");
  });

  await seen.step("quiet", async () => {
    // The push sets the agent to work until herdr next reports it idle (a tick later).
    await until(async () => {
      const session = await rpc(page, "session.get", { target: "fixture" });
      return session?.collaborators?.some((agent) => agent.name === "claude" && agent.state === "idle") === true;
    }, "claude idle", { every: 100 });
    cli("clock", "advance", "3m");
    await lineStartsWith(page, "Claude got your message");
    await page.waitForSelector(`${thread} .zc-asked`, { state: "attached", timeout: 30000 });
    const text = await page.textContent(line);
    return {
      group: await page.getAttribute(line, "data-group"),
      line: text.split(", checked in")[0],
      notice: await page.$eval(`${thread} .zc-asked`, (node) => node.firstChild.textContent.trim()),
      toggle: await page.textContent(".zc-toggle"),
    };
  });

  // The session list follows without a reload.
  await seen.step("session_list_quiet", async () => ({
    groups: await groupsShow("1 quiet"),
    class: await home.getAttribute(".home-session .home-groups", "class"),
  }));

  // Two minutes after the check-in the human writes again: the check-in stands at its
  // time, before that message, not after every message.
  await seen.step("check_in_in_its_place", async () => {
    cli("clock", "advance", "2m");
    await rpc(page, "comment.reply", { comment: "c1", body: "Any news?", author: "user" });
    await page.waitForFunction(
      (selector) => [...document.querySelectorAll(`${selector} .zc-message`)].some((node) => node.textContent.includes("Any news?")),
      thread,
      { timeout: 30000 },
    );
    return page.$$eval(`${thread} .zc-asked, ${thread} .zc-message`, (nodes) =>
      nodes.map((node) => (node.classList.contains("zc-asked") ? "check-in" : node.dataset.message)),
    );
  });

  await seen.step("flag_off", async () => {
    cli("config", "set", "flags.wait_conditions", "false");
    await page.reload();
    await ready(page, "index");
    await page.waitForSelector(thread, { state: "attached", timeout: 30000 });
    // The lines are drawn from the statuses the document's answer carries: with the flag
    // off it carries none, so none can come later either.
    const answer = await rpc(page, "document.get", { target: book });
    return { lines: (await page.$$(line)).length, statuses: answer.statuses !== undefined };
  });
} finally {
  await browser.close();
}
seen.print();
