// An agent's message with a questions form, under an earlier message, in a conversation
// opened by its address, in each window: the human starts filling the form, and a change
// to the conversation from outside (the agent replies with the `zenip` command) leaves
// the form's node and the earlier message's as they were, what was typed there and the
// focus and caret in it; then the human presses "Send answers", the agent retitles the
// conversation between the press and the release, and the answers still go to the
// server. Usage:
//   node message_forms_kept.mjs <web folder> <server url> <book id> <zenip binary> <home> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, commandLine, launch, scrollIntoView, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, book, zenip, home, shots] = process.argv.slice(2);
const cli = commandLine(zenip, home);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

const asking = (id) =>
  `Two things first.\n\n\`\`\`questions\nid: ${id}\nquestions:\n  - id: size\n    header: Size\n    question: Which size?\n` +
  "    options:\n      - label: Small\n      - label: Large\n```\n";

// The agent's message body on the server, from its own listing of the book's conversations.
const bodyOnTheServer = (thread, message) =>
  cli("comment", "list", "--document", book)
    .find((listed) => listed.id === thread)
    ?.replies?.find((reply) => reply.id === message)?.body ?? "";

await stepInEachWindow(browser, seen, "kept", async (width, height) => {
  const form = `size${width}`;
  const opened = cli("comment", "add", book, "The tabs could take less room.", "--page", "index");
  const id = opened.id;
  cli("comment", "title", id, "Tab layout one");
  cli("comment", "reply", id, asking(form));
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/${id}`);
    const thread = `.zc-thread.zc-open[data-thread="${id}"]`;
    const block = `${thread} .zc-text[data-rendered] .zq-block[data-questions="${form}"]`;
    await page.waitForSelector(`${block} .zq-send`, { state: "visible", timeout: 30000 });
    // Opening it marked it read: that change is done with before the human starts.
    await page.waitForSelector(`.zc-thread[data-thread="${id}"]:not(.zc-unread)`, { state: "attached", timeout: 30000 });
    await page.$eval(block, (node) => {
      node.zenipMark = "before";
      node.closest(".zc-messages").querySelector(".zc-message").zenipMark = "before";
    });
    await page.locator(`${block} input[value="Large"]`).check();
    await page.locator(`${block} [data-question="size"] .zq-note`).click();
    await page.keyboard.type("wider tabs");
    for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowLeft");

    cli("comment", "reply", id, "While you choose: both fit.");
    await page.waitForFunction((thread) => document.querySelector(thread)?.textContent.includes("both fit"), thread, { timeout: 30000 });
    const whileTyping = await page.$eval(block, (node) => {
      const field = node.querySelector('[data-question="size"] .zq-note');
      return {
        form_kept: node.zenipMark === "before",
        earlier_message_kept: node.closest(".zc-messages").querySelector(".zc-message").zenipMark === "before",
        typed: field.value,
        focused: document.activeElement === field,
        caret: field.selectionStart,
        picked: Array.from(node.querySelectorAll("input:checked"), (input) => input.value),
      };
    });

    // The press: nothing covers the button, and the thread changes while it is held down.
    await scrollIntoView(page, `${block} .zq-send`);
    const press = await page.$eval(`${block} .zq-send`, (send) => {
      window.zenipSendClicks = 0;
      document.addEventListener("click", (event) => {
        if (event.target instanceof Element && event.target.closest(".zq-send") === send) window.zenipSendClicks += 1;
      }, true);
      const box = send.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      const hit = document.elementFromPoint(x, y);
      return { x, y, covered: hit === send || send.contains(hit) ? [] : [hit === null ? "nothing" : `${hit.tagName.toLowerCase()}.${[...hit.classList].join(".")}`] };
    });
    await page.mouse.move(press.x, press.y);
    await page.mouse.down();
    cli("comment", "title", id, "Tab layout two");
    await page.waitForFunction((id) => document.querySelector(`.zc-thread[data-thread="${id}"] .zc-name`)?.textContent === "Tab layout two", id, {
      timeout: 30000,
    });
    await page.mouse.up();
    const clicked = await page.evaluate(() => window.zenipSendClicks);
    let answered = false;
    if (clicked === 1) {
      await page.waitForSelector(`${thread} .zq-block.zq-answered[data-questions="${form}"]`, { timeout: 30000 });
      const message = await page.$eval(`${thread} .zq-block.zq-answered[data-questions="${form}"]`, (node) => node.closest(".zc-message").dataset.message);
      const body = bodyOnTheServer(id, message);
      answered = body.includes("answer: Large") && body.includes("note: wider tabs");
    }
    await page.screenshot({ path: join(shots, `message-forms-kept-${width}x${height}.png`) });
    return { while_typing: whileTyping, pressed: { covered: press.covered, clicked, answered } };
  } finally {
    await context.close();
  }
});
