// The human's half of the conversations in a real browser against a running zenip
// server, the agent's half through the real command line. Prints what each step saw.
// Usage:
//   node commenting.mjs <web folder> <server url> <book id> <zenip binary> <home> <picture> <book folder> <screenshot folder>
import { spawnSync } from "node:child_process";
import { appendFileSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc, traceCalls, releaseHeld, screenshotBothThemes, scrollIntoView } from "./browser.mjs";

const [webFolder, url, book, zenip, home, picture, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();

function cli(...args) {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}
const threads = () => cli("comment", "list", "--document", book, "--include-resolved");
const thread = (id) => threads().find((entry) => entry.id === id);
const share = (value) => Math.round(value * 100) / 100;

const browser = await launch(webFolder);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await traceCalls(context);
  const page = await context.newPage();
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  const newField = ".zc-new-thread textarea";
  const openThread = (id) => `.zc-thread[data-thread="${id}"]`;
  const ensureOpen = async (id) => {
    if ((await page.$(`${openThread(id)}.zc-open`)) === null) await page.click(`${openThread(id)} .zc-heading`);
  };

  // Words chosen with the mouse's selection, a comment written, and its mark.
  await seen.step("words", async () => {
    await page.evaluate(() => {
      const block = [...document.querySelectorAll(".page-content [data-block]")].find((b) => b.textContent.includes("river"));
      const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
      let node = walker.nextNode();
      while (!node.data.includes("old mill")) node = walker.nextNode();
      const at = node.data.lastIndexOf("old mill");
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + "old mill".length);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.dispatchEvent(new MouseEvent("mouseup", { bubbles: true }));
    });
    await page.click(".zc-comment-selection:not([hidden])");
    // The chosen words are quoted once in the composer's heading.
    const heading = await page.textContent(".zc-new-thread h3");
    await page.fill(newField, "Is this <b>the</b> right mill?");
    await page.click('button:text("Start the conversation")');
    await page.waitForSelector("mark.zc-mark[data-number]", { timeout: 30000 });
    const [added] = threads();
    return {
      mark: await page.textContent("mark.zc-mark"),
      number: await page.getAttribute("mark.zc-mark[data-number]", "data-number"),
      heading,
      shown_as_text: await page.textContent(`${openThread(added.id)} .zc-text`),
      no_markup: await page.$$eval(`${openThread(added.id)} .zc-text b`, (nodes) => nodes.length),
      anchor: added.refs[0].anchor,
      page: added.refs[0].page,
      author: added.author,
    };
  });

  // A whole block, from its margin button, with the keyboard only.
  await seen.step("block_by_keyboard", async () => {
    await page.focus('.page-content [data-block]:has-text("A second paragraph") .zc-margin');
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
    await page.keyboard.type("This paragraph says too little.");
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector('[data-block].zc-marked .zc-badge[data-number="2"]', { timeout: 30000 });
    // The mark can come with the server's event before the start's answer: the start is
    // over once its answer has opened the new conversation (and closed the first).
    await page.waitForSelector(`${openThread("c2")}.zc-open`, { timeout: 30000 });
    const added = thread("c2");
    return { anchor: { type: added.refs[0].anchor.type, quote: added.refs[0].anchor.quote ?? null }, marked: true };
  });

  // An agent's reply reaches the open thread live, without a reload, and the reply being
  // typed stays. (How soon is a benchmark's question, not this test's.)
  await seen.step("agent_reply_live", async () => {
    await page.click(`${openThread("c1")} .zc-heading`);
    await page.fill(`${openThread("c1")} .zc-composer textarea`, "half typed");
    cli("comment", "reply", "c1", "Yes, the old mill by the bridge.");
    const arrived = await page
      .waitForSelector(`${openThread("c1")} .zc-message:has-text("the old mill by the bridge")`, { timeout: 30000 })
      .then(() => true, () => false);
    return {
      arrived,
      typing_kept: await page.inputValue(`${openThread("c1")} .zc-composer textarea`),
      author: await page.textContent(`${openThread("c1")} .zc-message[data-author="agent"] .zc-author`),
    };
  });

  await seen.step("human_reply_resolve_reopen", async () => {
    const box = `${openThread("c1")} .zc-composer textarea`;
    await page.fill(box, "Thanks, that settles it.");
    await page.focus(box);
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector(`${openThread("c1")} .zc-message[data-author="user"]:has-text("settles it")`);
    const replies = thread("c1").replies.map((reply) => `${reply.author}: ${reply.body}`);
    await page.click(`${openThread("c1")} button.zc-resolve:text("Resolve")`);
    await page.waitForSelector(`${openThread("c1")}[data-status="resolved"]`);
    const resolved = { status: thread("c1").status, marks: await page.$$eval('mark.zc-mark[data-thread="c1"]', (n) => n.length) };
    await page.click(`${openThread("c1")} button.zc-resolve:text("Reopen")`);
    await page.waitForSelector(`${openThread("c1")}[data-status="open"]`);
    await page.waitForSelector('mark.zc-mark[data-thread="c1"]');
    return { replies, resolved, reopened: thread("c1").status };
  });

  // A mark opens its thread, by the mouse and by the keyboard.
  await seen.step("marks_open_threads", async () => {
    await page.click(`${openThread("c1")} .zc-heading`);
    await page.waitForSelector(`${openThread("c1")}:not(.zc-open)`);
    await page.click('mark.zc-mark[data-thread="c1"][data-number]');
    const byMouse = await page.$$eval(".zc-thread.zc-open", (nodes) => nodes.map((node) => node.dataset.thread));
    await page.focus('.zc-badge[data-thread="c2"]');
    // The marks are drawn again while the keyboard is on one (a thread read from another
    // window): Enter still opens its thread.
    await page.evaluate(() => {
      window.focusedBadge = document.activeElement;
    });
    await rpc(page, "comment.seen", { comments: ["c1"] });
    await page.waitForFunction(() => !window.focusedBadge.isConnected, null, { timeout: 30000 });
    await page.keyboard.press("Enter");
    await page.waitForSelector(`${openThread("c2")}.zc-open`, { timeout: 30000 });
    const byKeyboard = await page.$$eval(".zc-thread.zc-open", (nodes) => nodes.map((node) => node.dataset.thread));
    await page.click(`${openThread("c1")} .zc-heading`);
    return { by_mouse: byMouse, by_keyboard: byKeyboard };
  });

  await seen.step("edit_and_title", async () => {
    await page.click(`${openThread("c1")} .zc-message[data-author="user"]:has-text("settles it") .zc-edit`);
    await page.fill(".zc-edit-form textarea", "Thanks, that settles it for now.");
    // An agent's message arriving meanwhile leaves the edit as it is.
    cli("comment", "reply", "c1", "Noted.");
    await page.waitForSelector(`${openThread("c1")}[data-messages="4"]`, { state: "attached" });
    const editKept = await page.inputValue(".zc-edit-form textarea");
    await page.click('.zc-edit-form button:text("Save")');
    await page.waitForSelector(`${openThread("c1")} .zc-message:has-text("for now")`);
    await page.waitForSelector(`${openThread("c1")} .zc-message[data-author="agent"]:has-text("Noted.")`);
    await page.click(`${openThread("c1")} button.zc-title`);
    await page.fill(".zc-title-field", "The mill");
    await page.press(".zc-title-field", "Enter");
    await page.waitForSelector(`${openThread("c1")} .zc-name:text("The mill")`);
    const stored = thread("c1");
    return { edit_kept: editKept, title: stored.title, edited: stored.replies.find((reply) => reply.author === "user").body };
  });

  await seen.step("mermaid_node", async () => {
    await page.waitForSelector('.diagram[data-state="drawn"] svg g.node', { timeout: 30000 });
    await page.click('g.node.zc-choosable[aria-label="Comment on node Review"]');
    await page.fill(newField, "Who reviews?");
    await page.click('button:text("Start the conversation")');
    await page.waitForSelector('g.node.zc-marked[aria-label="Comment on node Review"]', { timeout: 30000 });
    const added = threads().find((entry) => entry.body === "Who reviews?");
    return { anchor: added.refs[0].anchor, diagram: added.refs[0].diagram !== undefined };
  });

  await seen.step("mermaid_edge", async () => {
    const middle = await page.$eval('path.zc-choosable[aria-label="Comment on the arrow Review to Publish"]', (path) => {
      const point = path.getPointAtLength(path.getTotalLength() / 2);
      const screen = new DOMPoint(point.x, point.y).matrixTransform(path.getScreenCTM());
      return { x: screen.x, y: screen.y };
    });
    await page.mouse.click(middle.x, middle.y);
    await page.fill(newField, "Publish right after?");
    await page.click('button:text("Start the conversation")');
    // A straight arrow has no height, so it never counts as visible: attached is enough.
    await page.waitForSelector('path.zc-marked[aria-label="Comment on the arrow Review to Publish"]', { state: "attached", timeout: 30000 });
    const added = threads().find((entry) => entry.body === "Publish right after?");
    return { anchor: added.refs[0].anchor };
  });

  await seen.step("picture_region", async () => {
    const image = await page.waitForSelector(".zc-picture-frame img");
    await image.scrollIntoViewIfNeeded();
    const box = await image.boundingBox();
    await page.mouse.move(box.x + box.width * 0.25, box.y + box.height * 0.2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.5, box.y + box.height * 0.4, { steps: 4 });
    await page.mouse.move(box.x + box.width * 0.75, box.y + box.height * 0.6, { steps: 4 });
    await page.mouse.up();
    await page.fill(newField, "The tollhouse is here.");
    await page.click('button:text("Start the conversation")');
    await page.waitForSelector(".zc-picture-frame .zc-region[data-number]", { timeout: 30000 });
    const added = threads().find((entry) => entry.body === "The tollhouse is here.");
    const anchor = added.refs[0].anchor;
    const marked = added.refs[0].marked;
    return {
      type: anchor.type,
      regions: anchor.regions.map((r) => [share(r.x), share(r.y), share(r.w), share(r.h)]),
      marked: `${marked.name} ${marked.mime}`,
    };
  });

  await seen.step("picture_region_by_keyboard", async () => {
    await page.focus(".zc-picture-frame");
    for (const key of ["Enter", "ArrowRight", "ArrowRight", "ArrowDown", "Shift+ArrowRight", "Enter"]) await page.keyboard.press(key);
    await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
    await page.keyboard.type("And the bridge here.");
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector('.zc-picture-frame .zc-region[data-number="6"]', { timeout: 30000 });
    const added = threads().find((entry) => entry.body === "And the bridge here.");
    const anchor = added.refs[0].anchor;
    return anchor.regions.map((r) => [share(r.x), share(r.y), share(r.w), share(r.h)]);
  });

  // An upload the server cannot keep is refused where the human sees it.
  await seen.step("upload_refused", async () => {
    renameSync(join(home, "attachments"), join(home, "attachments.kept"));
    writeFileSync(join(home, "attachments"), "in the way");
    await page.click(`${openThread("c1")} .zc-heading`).catch(() => undefined);
    await page.waitForSelector(`${openThread("c1")}.zc-open`);
    await page.setInputFiles(`${openThread("c1")} input.zc-file`, { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("notes") });
    await page.waitForSelector(`${openThread("c1")} .zc-upload[data-state="refused"]`, { timeout: 30000 });
    const message = await page.textContent(`${openThread("c1")} .zc-refusal`);
    rmSync(join(home, "attachments"));
    renameSync(join(home, "attachments.kept"), join(home, "attachments"));
    return message.startsWith("creating ");
  });

  // A picture pasted into the reply box uploads, shows, and goes with the reply.
  await seen.step("pasted_picture", async () => {
    const box = `${openThread("c1")} .zc-composer textarea`;
    await page.$$eval(`${openThread("c1")} .zc-upload[data-state="refused"]`, (chips) => chips.forEach((chip) => chip.remove()));
    await page.focus(box);
    // The upload waits at the gate, so its progress stands on screen until let through.
    let open;
    const gate = new Promise((resolve) => (open = resolve));
    await page.route("**/api/attachments*", async (route) => {
      await gate;
      await route.continue();
    });
    await page.evaluate(
      ({ selector, bytes }) => {
        const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([data], "", { type: "image/png" }));
        document.querySelector(selector).dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
      },
      { selector: box, bytes: readFileSync(picture).toString("base64") },
    );
    const progress = await page
      .waitForSelector(`${openThread("c1")} .zc-upload[data-state="uploading"] progress`, { timeout: 30000 })
      .then(() => true, () => false);
    open();
    await page.waitForSelector(`${openThread("c1")} .zc-upload[data-state="done"] img.zc-preview`, { timeout: 30000 });
    await page.unroute("**/api/attachments*");
    await page.fill(box, "Here is a picture.");
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector(`${openThread("c1")} .zc-message:has-text("Here is a picture.") img.zc-picture`, { timeout: 30000 });
    const shown = await page.$eval(`${openThread("c1")} .zc-message:has-text("Here is a picture.") img.zc-picture`, (img) => img.naturalWidth);
    const stored = thread("c1");
    const [attachment] = stored.replies[stored.replies.length - 1].attachments;
    return { progress, name: attachment.name, mime: attachment.mime, size: attachment.size, width: shown };
  });

  // A thread the human has not seen since the agent wrote is marked, until opened.
  await seen.step("unread", async () => {
    await page.click(`${openThread("c2")} .zc-heading`);
    await page.click(`${openThread("c2")} .zc-heading`);
    cli("comment", "reply", "c2", "I will add an example.");
    await page.waitForSelector(`${openThread("c2")}.zc-unread .zc-unread-dot`, { timeout: 30000 });
    const marked = await page.$$eval('[data-block].zc-marked.zc-unread', (nodes) => nodes.length);
    await page.click(`${openThread("c2")} .zc-heading`);
    await page.waitForSelector(`${openThread("c2")}:not(.zc-unread)`, { timeout: 30000 });
    const stored = thread("c2");
    return { marked_in_page: marked > 0, seen_after_agent: Date.parse(stored.seen_at) >= Date.parse(stored.replies[0].created_at) };
  });

  // The app's menu opens a new conversation on the page; a reload keeps it and the marks.
  await seen.step("menu_and_reload", async () => {
    await ensureOpen("c2");
    await page.fill(`${openThread("c2")} .zc-composer textarea`, "A reply for later");
    await page.evaluate(() => window.zenipMenu("new-conversation"));
    await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
    await page.keyboard.type("A thought for");
    // The page changes on disk and is drawn again; the writing goes on where it was.
    appendFileSync(join(bookFolder, "index.md"), "\nA paragraph added on disk.\n");
    await page.waitForSelector('.page-content [data-block]:has-text("A paragraph added on disk.")', { timeout: 30000 });
    await page.keyboard.type(" later");
    const keptWhileRedrawn = await page.evaluate(() => document.activeElement?.matches(".zc-new-thread textarea") === true);
    const marksBefore = await page.$$eval("[data-number]", (nodes) => nodes.map((node) => node.getAttribute("data-number")).sort());
    await page.reload();
    await ready(page, "index");
    await page.waitForSelector(newField, { timeout: 30000 });
    await page.waitForSelector('.diagram[data-state="drawn"] g.zc-marked', { timeout: 30000 });
    const marksAfter = await page.$$eval("[data-number]", (nodes) => nodes.map((node) => node.getAttribute("data-number")).sort());
    await ensureOpen("c2");
    return {
      kept_while_redrawn: keptWhileRedrawn,
      draft: await page.inputValue(newField),
      reply_draft: await page.inputValue(`${openThread("c2")} .zc-composer textarea`),
      on: await page.textContent(".zc-new-thread .zc-new-place"),
      marks_kept: JSON.stringify(marksBefore) === JSON.stringify(marksAfter),
      marks: marksAfter,
    };
  });

  await seen.step("panel_order", async () => {
    await page.click(`${openThread("c1")} .zc-heading`);
    await page.click(`${openThread("c1")} button.zc-resolve:text("Resolve")`);
    await page.waitForSelector(`${openThread("c1")}[data-status="resolved"]`);
    return page.$$eval(".zc-thread", (nodes) => nodes.map((node) => `${node.dataset.thread} ${node.dataset.status}`));
  });

  // A button held down while the panel is drawn again (c2 read once more, from another
  // window) still clicks when let go: what did not change is kept under the pointer.
  await seen.step("press_kept_through_a_redraw", async () => {
    await ensureOpen("c2");
    const loads = () => page.evaluate(() => performance.getEntriesByName("zenip-threads-loaded").length);
    const before = await loads();
    // Where the human sees it: brought into view in the panel, clear of the reply box.
    await scrollIntoView(page, `${openThread("c2")} button.zc-resolve`);
    const box = await page.locator(`${openThread("c2")} button.zc-resolve`).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await rpc(page, "comment.seen", { comments: ["c2"] });
    await page.waitForFunction((count) => performance.getEntriesByName("zenip-threads-loaded").length > count, before, { timeout: 30000 });
    await page.mouse.up();
    await page.waitForSelector(`${openThread("c2")}[data-status="resolved"]`, { timeout: 30000 });
    return thread("c2").status;
  });

  // The address the server gives a thread opens it on its page.
  await seen.step("thread_address", async () => {
    await page.goto(`${url}/d/${book}/c/c3`);
    await page.waitForSelector(`${openThread("c3")}.zc-open`, { timeout: 30000 });
    await page.waitForSelector('.zc-node-number[data-thread="c3"]', { state: "attached", timeout: 30000 });
    return {
      path: new URL(page.url()).pathname,
      open: await page.$$eval(".zc-thread.zc-open", (nodes) => nodes.map((node) => node.dataset.thread)),
      mark_in_view: await page.$eval('.zc-node-number[data-thread="c3"]', (mark) => {
        const box = mark.getBoundingClientRect();
        return box.top >= 0 && box.bottom <= window.innerHeight;
      }),
    };
  });

  // Begins a conversation on the block holding `words` with the keyboard and types `text`.
  const beginOn = async (words, text) => {
    await page.focus(`.page-content [data-block]:has-text("${words}") .zc-margin`);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
    await page.keyboard.type(text);
  };
  // Starts a conversation on the second paragraph and holds the server's answer; the
  // server's word of it lists it before the answer comes.
  const startHeld = async (text) => {
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    await page.evaluate(() => (window.zenipHold = "comment.add"));
    await beginOn("A second paragraph", text);
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector(`.zc-thread .zc-message:has-text("${text}")`, { state: "attached", timeout: 30000 });
  };

  // A conversation started while its answer is on the way, and another opened
  // meanwhile: the one the human opened stays open when the answer comes.
  await seen.step("another_opened_while_one_starts", async () => {
    await startHeld("Started while another opens.");
    await ensureOpen("c1");
    await releaseHeld(page, "comment.add");
    await page.waitForSelector(".zc-new-thread", { state: "detached", timeout: 30000 });
    return { open: await page.$$eval(".zc-thread.zc-open", (nodes) => nodes.map((node) => node.dataset.thread)) };
  });

  // A conversation started while its answer is on the way, and a new one begun on
  // another place meanwhile: the answer leaves the new one, its words and the keyboard
  // to the human.
  await seen.step("another_begun_while_one_starts", async () => {
    await startHeld("Started while another begins.");
    await beginOn("The river", "Begun meanwhile.");
    await releaseHeld(page, "comment.add");
    await page.waitForFunction(() => window.zenipDelivered === "comment.add", null, { timeout: 30000 });
    return page.evaluate(() => ({
      place: document.querySelector(".zc-new-thread .zc-new-place")?.textContent ?? null,
      words: document.querySelector(".zc-new-thread textarea")?.value ?? null,
      typing_there: document.activeElement?.matches(".zc-new-thread textarea") ?? false,
    }));
  });

  // A conversation started while its answer is on the way, and the panel closed
  // meanwhile (below 860 px it is a sheet over the page): the answer leaves it closed,
  // and the new conversation's mark is on the page.
  for (const width of [1400, 900, 390]) {
    await seen.step(`closed_while_one_starts_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      const text = `Started while the panel closes at ${width}.`;
      await startHeld(text);
      await page.click(".zc-close");
      await releaseHeld(page, "comment.add");
      await page.waitForFunction(() => window.zenipDelivered === "comment.add", null, { timeout: 30000 });
      const id = threads().find((entry) => entry.body === text)?.id;
      const seenThen = {
        panel_closed: await page.$eval("#conversations", (panel) => panel.hidden),
        marked: (await page.$(`.page-content [data-thread="${id}"][data-number]`)) !== null,
      };
      mkdirSync(shots, { recursive: true });
      await screenshotBothThemes(page, join(shots, `commenting-closed-${width}`));
      return seenThen;
    });
  }

  // A reply sent while its answer is on the way: a second Control+Enter does not send it
  // again, the thread moved by the server's word of it keeps the typing, and the words
  // typed after it stay in the box as the next reply.
  for (const width of [1400, 900, 390]) {
    await seen.step(`typed_while_a_reply_goes_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await page.goto(`${url}/d/${book}/c/c1`);
      const field = '.zc-thread[data-thread="c1"].zc-open .zc-composer textarea';
      await page.waitForSelector(field, { timeout: 30000 });
      const text = `Sent at ${width}.`;
      await page.evaluate(() => (window.zenipHold = "comment.reply"));
      await page.fill(field, text);
      await page.focus(field);
      await page.keyboard.press("Control+Enter");
      await page.keyboard.press("Control+Enter");
      // The server's word of the reply comes before its answer and can move the thread
      // in the panel (it no longer waits for the human): the typing goes on in it.
      await page.waitForSelector(`.zc-thread[data-thread="c1"] .zc-message:has-text("${text}")`, { timeout: 30000 });
      await page.keyboard.type(" And more.");
      await releaseHeld(page, "comment.reply");
      await page.waitForFunction(() => window.zenipDelivered === "comment.reply", null, { timeout: 30000 });
      const seenThen = {
        sent: thread("c1").replies.filter((reply) => reply.body === text).length,
        kept: await page.inputValue(field),
      };
      await screenshotBothThemes(page, join(shots, `commenting-typed-${width}`));
      return seenThen;
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
} finally {
  await browser.close();
}
seen.print();
