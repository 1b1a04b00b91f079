// A conversation's messages in a real browser against a running zenip server, written
// by the agent through the real command line: Markdown drawn as a page draws it (a
// list, code, a link into the book, a table) with its questions block as its form
// alone, and the answers the agent suggests as buttons that send the reply.
// Prints what each step saw.
// Usage:
//   node messages.mjs <web folder> <server url> <book id> <zenip binary> <home>
import { spawnSync } from "node:child_process";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();

function cli(...args) {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}

const body = [
  "Two *things* to settle:",
  "",
  "- the `toll` at the mill",
  "- the bridge, see [the plans](index.md)",
  "",
  "| boat | toll |",
  "|------|------|",
  "| barge | 3 |",
  "",
  "```js",
  "const toll = 3;",
  "```",
  "",
  "```questions",
  "id: farbe",
  "questions:",
  "  - id: color",
  "    question: Which color?",
  "    options:",
  "      - label: Red",
  "      - label: Blue",
  "```",
  "",
].join("\n");

const browser = await launch(webFolder);
try {
  const added = cli("comment", "add", book, body, "--page", "index");
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  const thread = `.zc-thread[data-thread="${added.id}"]`;
  await page.waitForSelector(thread, { state: "attached", timeout: 30000 });
  if (await page.isHidden("#conversations")) await page.click(".zc-toggle");
  if ((await page.$(`${thread}.zc-open`)) === null) await page.click(`${thread} .zc-heading`);
  const text = `${thread} .zc-message[data-message="${added.id}"] .zc-text`;

  await seen.step("markdown", async () => {
    await page.waitForSelector(`${text}[data-rendered="true"] .zq-block[data-questions="farbe"]`, { timeout: 30000 });
    return await page.$eval(text, (node) => ({
      emphasis: Array.from(node.querySelectorAll("em"), (each) => each.textContent),
      lists: node.querySelectorAll("ul").length,
      items: Array.from(node.querySelectorAll(":scope ul > li"), (each) => each.textContent),
      inline_code: Array.from(node.querySelectorAll(":scope li code"), (each) => each.textContent),
      link: node.querySelector(":scope li a")?.getAttribute("href")?.replace(/\/d\/[^/]+\//, "/d/_/"),
      table: Array.from(node.querySelectorAll("td"), (each) => each.textContent),
      code_block: node.querySelector("pre.code-block code")?.textContent,
      forms: node.querySelectorAll(".zq-block").length,
      yaml_shown: ["```", "questions:", "id: farbe", "- label:", "options:"].filter((part) => (node.textContent ?? "").includes(part)),
    }));
  });

  await seen.step("suggested", async () => {
    cli("comment", "reply", added.id, "Shall I build it now?", "--suggest", "Yes, build it", "--suggest", "Not yet");
    const buttons = `${thread} .zc-suggestions:not([hidden]) .zc-suggestion`;
    await page.waitForSelector(buttons, { timeout: 30000 });
    const offered = await page.$$eval(buttons, (nodes) => nodes.map((node) => node.textContent));
    await page.click(`${buttons}:text("Yes, build it")`);
    await page.waitForSelector(`${thread} .zc-message[data-author="user"]`, { timeout: 30000 });
    await page.waitForSelector(`${thread} .zc-suggestions[hidden]`, { state: "attached", timeout: 30000 });
    // The server's word of the message can come before the answer to the send, which
    // empties the box: the send button is free again once that answer is handled.
    await page.waitForSelector(`${thread} .zc-composer .zc-send:enabled`, { timeout: 30000 });
    const stored = cli("comment", "list", "--document", book).find((each) => each.id === added.id);
    return {
      offered,
      sent: stored.replies.map((reply) => `${reply.author}: ${reply.body}`),
      field: await page.inputValue(`${thread} .zc-composer .zc-field`),
    };
  });
} finally {
  await browser.close();
  seen.print();
}
