// The server's pages as the desktop app shows them, in Chromium with a stand-in bridge
// (the app's user agent and a recording `window.zenipApp`): the update notice and the
// full-screen state, the attention count as threads come and are read, tab-view mode
// handing a tab another view owns to the app and closing the views of tabs that are
// gone, and the menu's close-settings.
// Usage: node in_app.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, pathOf, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const appAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) zenip-app/0.7.1";
const agent = (...args) =>
  execFileSync(zenip, args, {
    env: { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p1", CLAUDE_CODE_SESSION_ID: "" },
  });

// Records every call as [command, args]; `tab_view_show` fails when asked to.
const standInBridge = ({ state, tabViews, refuseTabs }) => {
  window.calls = [];
  if (tabViews) window.zenipTabViews = true;
  window.zenipApp = {
    invoke(cmd, args) {
      window.calls.push([cmd, args === undefined ? null : args]);
      if (cmd === "update_state") return Promise.resolve(state);
      if (cmd === "window_full_screen") return Promise.resolve(true);
      if (cmd === "app_key") return Promise.reject(new Error("no key here"));
      if (cmd === "tab_view_show" && refuseTabs) return Promise.reject(new Error("only the server's pages show as tabs"));
      return Promise.resolve(null);
    },
  };
};
const offered = {
  phase: "available", installed: "0.7.1", version: "0.8.0", notes: null, downloaded: 0, total: null, error: null,
  changelog: [], whats_new: { from: "0.7.0", version: "0.7.1", changelog: [] },
};

// A page of the app on `at` (the book when none); `prepare` readies the page before it goes.
async function appPage(options, at = `/d/${book}`, prepare = async () => {}) {
  const context = await browser.newContext({ userAgent: appAgent, viewport: { width: 1280, height: 800 } });
  await context.addInitScript(standInBridge, { state: offered, tabViews: false, refuseTabs: false, ...options });
  const page = await context.newPage();
  await prepare(page);
  await page.goto(`${url}${at}`);
  if (at === `/d/${book}`) await ready(page, "index");
  return page;
}
// A session of its own folder and document, made through the CLI: its id.
function openSession(name) {
  const folder = mkdtempSync(join(home, `${name}-`));
  writeFileSync(join(folder, `${name}.md`), `# ${name}\n`);
  const opened = execFileSync(zenip, ["--json", "open", join(folder, `${name}.md`), "--session", name, "--force", "--no-open"],
    { env: { ...process.env, ZENIP_HOME: home } });
  return JSON.parse(opened.toString()).session_id;
}
const closeSession = (page, target) => rpc(page, "session.close", { target });
const viewClosed = (page, key) =>
  page.waitForFunction((key) => window.calls.some(([cmd, a]) => cmd === "tab_view_close" && a.tab === key), key,
    { timeout: 30000 });
// The page's channel to the server, which `drop` closes and keeps closed (every new
// connection refused) until `restore`.
async function droppableChannel(page) {
  const sockets = [];
  let dropped = false;
  await page.routeWebSocket("**/api/ws", (socket) => {
    if (dropped) return socket.close();
    socket.connectToServer();
    sockets.push(socket);
  });
  const connection = (state) =>
    page.waitForFunction((state) => document.querySelector("#connection")?.dataset.state === state, state, { timeout: 30000 });
  return {
    connected: () => connection("connected"),
    drop: async () => {
      dropped = true;
      for (const socket of sockets.splice(0)) await socket.close();
      await connection("closed");
    },
    restore: async () => {
      dropped = false;
      await connection("connected");
    },
  };
}
const callsOf = (page, prefix) =>
  page.evaluate((prefix) => window.calls.filter(([cmd]) => cmd.startsWith(prefix)), prefix);

try {
  await seen.step("update_notice", async () => {
    const page = await appPage({});
    await page.waitForSelector(".update-card", { timeout: 30000 });
    const pill = await page.textContent(".update-pill");
    const card = await page.textContent(".update-card span");
    const fullScreen = await page.evaluate(() => document.documentElement.classList.contains("full-screen"));
    await page.click(".update-pill");
    await page.click("text=What's new");
    await page.click(".update-card-close");
    // The app answers the dismissal with its new state; a current version shows nothing.
    await page.evaluate((state) => window.dispatchEvent(new CustomEvent("zenip-update",
      { detail: { ...state, phase: "current", whats_new: null } })), offered);
    await page.waitForSelector(".update-notice:empty", { state: "attached", timeout: 30000 });
    return { pill, card, fullScreen, calls: await callsOf(page, "update_") };
  });

  await seen.step("attention", async () => {
    const page = await appPage({});
    const counts = () => page.evaluate(() => window.calls.filter(([cmd]) => cmd === "set_attention").map(([, a]) => a.count));
    await page.waitForFunction(() => window.calls.some(([cmd]) => cmd === "set_attention"), null, { timeout: 30000 });
    agent("attach", "--session", "fixture", "--name", "a");
    await rpc(page, "comment.add", { document: book, body: "Is this right?", author: "user", page: "index", open_page: true });
    agent("comment", "reply", "c1", "It is.");
    await page.waitForFunction(() => window.calls.some(([cmd, a]) => cmd === "set_attention" && a.count === 1), null,
      { timeout: 30000 });
    await rpc(page, "comment.seen", { comments: ["c1"] });
    await page.waitForFunction(() => window.calls.filter(([cmd]) => cmd === "set_attention").length >= 3, null,
      { timeout: 30000 });
    return counts();
  });

  await seen.step("tab_views", async () => {
    const page = await appPage({ tabViews: true, refuseTabs: true });
    const warnings = [];
    page.on("console", (message) => {
      if (message.type() === "warning") warnings.push(message.text());
    });
    await page.waitForFunction(() => window.calls.some(([cmd]) => cmd === "tab_view_own"), null, { timeout: 30000 });
    // A link to the settings, another tab: the app is asked to show it, this page stays.
    await page.evaluate(() => {
      const link = Object.assign(document.createElement("a"), { href: "/settings" });
      document.body.append(link);
      link.click();
    });
    await page.waitForFunction(() => window.calls.some(([cmd]) => cmd === "tab_view_show"), null, { timeout: 30000 });
    // The app's refusal is the hand-over's last word: its warning comes once the page
    // has gone back to what it shows.
    await until(() => warnings.length > 0, "the warning of the refused tab");
    const session = (await rpc(page, "document.get", { target: book })).session_id;
    const calls = (await callsOf(page, "tab_view_")).map(([cmd, args]) =>
      [cmd, JSON.parse(JSON.stringify(args ?? null).replaceAll(session, "<session>").replaceAll(url, "<url>"))]);
    return { calls, at: pathOf(page).replace(book, "<book>"), warnings };
  });

  // The menu's close-settings while another view owns the settings: that view is
  // closed; a session that ends is gone from the tabs, and its view is closed too.
  await seen.step("tab_views_closed", async () => {
    // The other session is there before the page: the page lists it when it starts,
    // whatever the page shows when a session's event comes.
    const other = openSession("other");
    const page = await appPage({ tabViews: true });
    await page.waitForFunction(() => window.calls.some(([cmd]) => cmd === "tab_view_own"), null, { timeout: 30000 });
    await page.evaluate(() => window.zenipMenu("close-settings"));
    await viewClosed(page, "settings");
    await closeSession(page, "other");
    await viewClosed(page, `s:${other}`);
    const closed = await page.evaluate(() => window.calls.filter(([cmd]) => cmd === "tab_view_close").map(([, a]) => a.tab));
    return closed.map((tab) => tab.replace(other, "<other>"));
  });

  // The views follow every session whatever the page shows (the settings in their own
  // view, or home): an ended session's view closes.
  for (const [shown, at, drawn] of [["settings", "/settings", "#settings"], ["home", "/", "#home"]]) {
    await seen.step(`tab_views_follow_sessions_${shown}`, async () => {
      const ending = openSession(`${shown}-ending`);
      const page = await appPage({ tabViews: true }, at);
      // Drawn once the page has its first list of the sessions.
      await page.waitForSelector(drawn, { timeout: 30000 });
      await closeSession(page, `${shown}-ending`);
      await viewClosed(page, `s:${ending}`);
      const calls = (await callsOf(page, "tab_view_")).map(([cmd, args]) =>
        [cmd, JSON.parse(JSON.stringify(args).replace(ending, "<ending>"))]);
      return { at: pathOf(page), calls };
    });
  }

  // A session ends while the settings' connection is down: the page misses its event,
  // asks for the sessions again once connected, and the ended session's view closes.
  await seen.step("tab_views_follow_sessions_after_a_reconnect", async () => {
    const ending = openSession("unheard-ending");
    let channel;
    const page = await appPage({ tabViews: true }, "/settings", async (page) => (channel = await droppableChannel(page)));
    await page.waitForSelector("#settings", { timeout: 30000 });
    await channel.connected();
    await channel.drop();
    await closeSession(page, "unheard-ending");
    await channel.restore();
    await viewClosed(page, `s:${ending}`);
    const calls = (await callsOf(page, "tab_view_")).map(([cmd, args]) =>
      [cmd, JSON.parse(JSON.stringify(args).replace(ending, "<ending>"))]);
    return { at: pathOf(page), calls };
  });

  // Outside tab views close-settings (and Close Tab on the settings) go back to the
  // place shown before the settings.
  await seen.step("close_settings", async () => {
    const page = await appPage({});
    await page.evaluate(() => {
      const link = Object.assign(document.createElement("a"), { href: "/settings" });
      document.body.append(link);
      link.click();
    });
    await page.waitForSelector("#settings", { timeout: 30000 });
    const answer = await page.evaluate(() => window.zenipMenu("close-settings"));
    await page.waitForFunction(() => !location.pathname.startsWith("/settings"), null, { timeout: 30000 });
    const back = pathOf(page).replace(book, "<book>");
    await page.goto(`${url}/settings/appearance`);
    await page.waitForSelector("#settings", { timeout: 30000 });
    const closeTab = await page.evaluate(() => window.zenipMenu("close-tab"));
    await page.waitForFunction(() => !location.pathname.startsWith("/settings"), null, { timeout: 30000 });
    return { answer, back, closeTab, home: pathOf(page), calls: await callsOf(page, "tab_view_") };
  });

  await seen.step("outside_tab_views", async () => {
    const page = await appPage({});
    await page.evaluate(() => {
      const link = Object.assign(document.createElement("a"), { href: "/settings" });
      document.body.append(link);
      link.click();
    });
    await page.waitForSelector("#settings", { timeout: 30000 });
    return { at: pathOf(page), calls: await callsOf(page, "tab_view_") };
  });
} finally {
  await browser.close();
}
seen.print();
