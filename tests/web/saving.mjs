// A person edits a page in the browser while the agent writes the same file: ticks a
// task, edits a property (the agent's write drawing the page again meanwhile), edits
// the markdown and saves with Ctrl+S, sees the agent's write merged into the open text
// and a clash listed, never sees an answer the server gave earlier replace a later one,
// is refused a broken diagram, asks the agent to rework one, and pastes and drops a picture.
// Prints what each step saw.
// Usage: node saving.mjs <web folder> <server url> <book id> <book folder>
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, bookFolder] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const planFile = join(bookFolder, "plan.md");
const plan = () => readFileSync(planFile, "utf8");
// A loaded machine may take the whole 30 s.
const waitFor = (check, what) => until(check, what, { every: 50 }).then(() => true);
const saved = (page) =>
  page
    .waitForFunction(() => document.querySelector(".page-editor-status").dataset.state === "saved")
    .catch(async (error) => {
      const status = await page.textContent(".page-editor-status").catch(() => null);
      throw new Error(`the editor never said it saved (it says ${JSON.stringify(status)}): ${error.message.split("\n")[0]}`);
    });
const editorText = (page) => page.inputValue(".page-editor-text");
const pageShows = (page, text) =>
  page
    .waitForFunction((wanted) => document.querySelector("#page article.page")?.textContent.includes(wanted), text)
    .catch((error) => {
      throw new Error(`the page never showed ${JSON.stringify(text)}: ${error.message.split("\n")[0]}`);
    });

// Holds back the answers to the page's own refreshes (its page.get with layers) once the
// server has given them, until `stop`: `answerWith` finds the held answer showing a text
// and lets it through with `release`.
async function holdRefreshes(page) {
  const answers = [];
  let holding = true;
  await page.route("**/api/rpc", async (route) => {
    if (!holding || !(route.request().postData() ?? "").includes('"layers":true')) return route.fallback();
    const response = await route.fetch();
    const text = await response.text();
    const answer = { text, release: () => route.fulfill({ response, body: text }) };
    // Held no longer meanwhile: an answer read while releaseAll let the others go would
    // stay held for good.
    if (!holding) return answer.release();
    answers.push(answer);
  });
  const answerWith = async (wanted) => {
    await waitFor(() => answers.some((answer) => answer.text.includes(wanted)), `a refresh showing ${wanted}`);
    return answers.find((answer) => answer.text.includes(wanted));
  };
  // Stops holding and lets every held answer through but `kept`, in the order given.
  const releaseAll = async (...kept) => {
    holding = false;
    for (const answer of answers) if (!kept.includes(answer)) await answer.release();
  };
  return { answerWith, releaseAll, stop: () => (holding = false) };
}

// Holds back the page's saves until `release`: before the server sees them, or, with
// `answered`, once the server has answered them.
async function holdSaves(page, answered = false) {
  const saves = [];
  await page.route("**/api/rpc", async (route) => {
    if (!(route.request().postData() ?? "").includes('"page.save"')) return route.fallback();
    if (!answered) return saves.push({ release: () => route.fallback() });
    const response = await route.fetch();
    const body = await response.text();
    saves.push({ release: () => route.fulfill({ response, body }) });
  });
  return { held: async () => (await waitFor(() => saves.length > 0, "a held save"), saves[0]) };
}

try {
  const { page } = await openAt(browser, `${url}/d/${book}/p/plan`, 1280, { height: 900 });
  page.setDefaultTimeout(30000);
  await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

  await seen.step("tick_a_task", async () => {
    await page.check('input[data-task="plan/1"]');
    await waitFor(() => plan().includes("- [x] first"), "the ticked box");
    return plan().split("\n").filter((line) => line.startsWith("- ["));
  });

  await seen.step("edit_a_property", async () => {
    await ready(page, "plan");
    await page.click('.page-properties .property[data-name="status"] dd');
    await page.fill(".property-input", "do");
    // The agent writes the file while the human types: the page is drawn again.
    writeFileSync(planFile, plan().replace("Text line one.", "Text line one.\n\nAn agent's note."));
    await pageShows(page, "An agent's note.");
    const kept = await page.evaluate(() => {
      const input = document.querySelector(".property-input");
      return input === null ? null : { value: input.value, focused: document.activeElement === input };
    });
    const halfTypedSaved = !plan().includes("status: draft");
    await page.locator(".property-input").pressSequentially("ne");
    await page.press(".property-input", "Enter");
    await waitFor(() => plan().includes("status: done"), "the property");
    return { line: plan().split("\n")[1], kept, halfTypedSaved };
  });

  await seen.step("edit_keeps_the_loaded_text_and_saves_with_ctrl_s", async () => {
    await ready(page, "plan");
    await page.click(".page-edit");
    await page.waitForSelector(".page-editor-text");
    const loaded = (await editorText(page)) === plan();
    await page.fill(".page-editor-text", (await editorText(page)).replace("Text line one.", "Text line ONE."));
    await page.press(".page-editor-text", "Control+s");
    await waitFor(() => plan().includes("Text line ONE."), "the saved text");
    await saved(page);
    return { loaded, status: await page.textContent(".page-editor-status") };
  });

  await seen.step("the_agents_write_is_merged_into_the_open_text", async () => {
    await page.fill(".page-editor-text", (await editorText(page)).replace("Text line ONE.", "Text line 1!"));
    writeFileSync(planFile, plan().replace("Text line two.", "Agent line two."));
    await page.waitForFunction(() => document.querySelector(".page-editor-text").value.includes("Agent line two."));
    const text = await editorText(page);
    await page.press(".page-editor-text", "Control+s");
    await waitFor(() => plan().includes("Text line 1!"), "the merged save");
    await saved(page);
    return { open: text.includes("Text line 1!"), file: plan().includes("Agent line two.") };
  });

  await seen.step("a_clash_is_listed_and_the_humans_line_wins", async () => {
    await page.fill(".page-editor-text", (await editorText(page)).replace("Agent line two.", "Human two."));
    writeFileSync(planFile, plan().replace("Agent line two.", "Agent TWO."));
    await page.waitForSelector(".edit-conflict");
    const clash = await page.textContent(".edit-conflict");
    // What the editor held before the save: on a wrong clash, it says which texts met.
    const held = await editorText(page);
    await page.press(".page-editor-text", "Control+s");
    await waitFor(() => plan().includes("Human two."), "the human's line");
    await saved(page);
    const status = await page.textContent(".page-editor-status");
    await page.click(".page-editor-close");
    const listed = clash.includes("Human two.") && clash.includes("Agent TWO.");
    const agent = plan().includes("Agent TWO.");
    return { clash: listed ? true : { listed: clash, held, file: plan() }, status, agent: agent ? { file: plan() } : false };
  });

  // The refreshes after two writes answer in the wrong order, the earlier one last, while
  // the editor is open on the later text: neither the page nor the editor takes the
  // earlier text over the later one.
  await seen.step("an_earlier_answer_never_replaces_a_later_one", async () => {
    await ready(page, "plan");
    const early = await holdRefreshes(page);
    writeFileSync(planFile, plan().replace("Text line 1!", "Early line."));
    const earlyAnswer = await early.answerWith("Early line.");
    writeFileSync(planFile, plan().replace("Early line.", "Late line."));
    const lateAnswer = await early.answerWith("Late line.");
    early.stop();
    await page.click(".page-edit");
    await page.waitForFunction(() => document.querySelector(".page-editor-text")?.value.includes("Late line."));
    // The earlier answer first: newer than the page drawn, older than the editor's text.
    await earlyAnswer.release();
    await pageShows(page, "Early line.");
    const editorKept = (await editorText(page)).includes("Late line.");
    await lateAnswer.release();
    await pageShows(page, "Late line.");
    await page.click(".page-editor-close");

    // Then the later answer first: the earlier one is not drawn after it.
    await page.evaluate(() => {
      window.drawnAfterLater = [];
      new MutationObserver(() => {
        const text = document.querySelector("#page article.page")?.textContent ?? "";
        if (text.includes("Second late.")) window.sawLater = true;
        if (window.sawLater && text.includes("Second early.")) window.drawnAfterLater.push(text);
      }).observe(document.querySelector("#page"), { childList: true, subtree: true, characterData: true });
    });
    const again = await holdRefreshes(page);
    writeFileSync(planFile, plan().replace("Late line.", "Second early."));
    const secondEarly = await again.answerWith("Second early.");
    writeFileSync(planFile, plan().replace("Second early.", "Second late."));
    const secondLate = await again.answerWith("Second late.");
    again.stop();
    await secondLate.release();
    await pageShows(page, "Second late.");
    await secondEarly.release();
    // A later change drawn proves the held answer had its turn.
    writeFileSync(planFile, plan().replace("Second late.", "Text line 1!"));
    await pageShows(page, "Text line 1!");
    const earlierDrawnAfterLater = await page.evaluate(() => window.drawnAfterLater.length > 0);
    await page.unrouteAll({ behavior: "ignoreErrors" });
    return { editorKept, earlierDrawnAfterLater };
  });

  // An agent's write that is not atomic empties the file before its text lands; a
  // refresh between the two sees the empty file. The human saves before the refresh
  // with the agent's text answers: the empty file was no text of the agent's, so the
  // editor lists no clash and the save merges the human's line into the agent's text.
  await seen.step("a_write_seen_half_done_takes_nothing", async () => {
    await ready(page, "plan");
    await page.click(".page-edit");
    await page.waitForFunction(() => document.querySelector(".page-editor-text")?.value.includes("Text line 1!"));
    await page.fill(".page-editor-text", (await editorText(page)).replace("Text line 1!", "Human one."));
    const agents = plan().replace("Human two.", "Agent 2.");
    writeFileSync(planFile, "");
    await page.waitForFunction(() => !(document.querySelector("#page")?.textContent ?? "").includes("Text line"));
    const held = await holdRefreshes(page);
    writeFileSync(planFile, agents);
    await held.answerWith("Agent 2.");
    const clashes = await page.locator(".edit-conflict").count();
    await page.press(".page-editor-text", "Control+s");
    await saved(page);
    const status = await page.textContent(".page-editor-status");
    const merged = plan() === agents.replace("Text line 1!", "Human one.");
    await held.releaseAll();
    await pageShows(page, "Human one.");
    await page.click(".page-editor-close");
    await page.unrouteAll({ behavior: "ignoreErrors" });
    return { clashes, status, merged: merged ? true : { file: plan() } };
  });

  // A refresh asked while a save is on its way is read by the server before the save
  // writes, and answers after the save did: the editor keeps the line it saved.
  await seen.step("an_answer_read_before_the_save_keeps_the_saved_line", async () => {
    await ready(page, "plan");
    await page.click(".page-edit");
    await page.waitForFunction(() => document.querySelector(".page-editor-text")?.value.includes("Human one."));
    const saves = await holdSaves(page);
    await page.fill(".page-editor-text", (await editorText(page)).replace("Human one.", "Human 1."));
    await page.press(".page-editor-text", "Control+s");
    const save = await saves.held();
    // Another file of the book changes: the page is asked for again, and read as it was.
    const refreshes = await holdRefreshes(page);
    writeFileSync(join(bookFolder, "aside.md"), "# Aside\n");
    const before = await refreshes.answerWith("Human one.");
    await save.release();
    await saved(page);
    // The answer read before the save is drawn before any asked after it.
    await before.release();
    await pageShows(page, "Human one.");
    const kept = (await editorText(page)).includes("Human 1.");
    await refreshes.releaseAll(before);
    await pageShows(page, "Human 1.");
    await page.click(".page-editor-close");
    await page.unrouteAll({ behavior: "ignoreErrors" });
    return { kept, file: plan().includes("Human 1.") };
  });

  // The agent writes after the save did, and the refresh it brings is asked before the
  // save's answer came: the editor still merges the agent's write into the open text.
  await seen.step("an_agents_write_while_the_save_answers_reaches_the_editor", async () => {
    await ready(page, "plan");
    await page.click(".page-edit");
    await page.waitForFunction(() => document.querySelector(".page-editor-text")?.value.includes("Human 1."));
    const saves = await holdSaves(page, true);
    await page.fill(".page-editor-text", (await editorText(page)).replace("Human 1.", "Human first."));
    await page.press(".page-editor-text", "Control+s");
    const save = await saves.held();
    const refreshes = await holdRefreshes(page);
    writeFileSync(planFile, plan().replace("An agent's note.", "An agent's word."));
    await refreshes.answerWith("An agent's word.");
    await save.release();
    await saved(page);
    await refreshes.releaseAll();
    await pageShows(page, "An agent's word.");
    await page.waitForFunction(() => document.querySelector(".page-editor-text").value.includes("An agent's word."));
    const text = await editorText(page);
    await page.click(".page-editor-close");
    await page.unrouteAll({ behavior: "ignoreErrors" });
    return { merged: text.includes("Human first.") && text.includes("An agent's word."), file: plan() === text };
  });

  await seen.step("a_broken_diagram_is_refused", async () => {
    await ready(page, "plan");
    const before = plan();
    await page.click(".diagram-edit");
    await page.fill(".diagram-editor-text", "graph TD\n  x -->\n  ((((\n");
    await page.click(".diagram-editor-save");
    await page.waitForFunction(() => document.querySelector(".diagram-editor-message").dataset.state === "failed");
    const message = await page.textContent(".diagram-editor-message");
    return { refused: message.startsWith("the change would break the picture: "), unchanged: plan() === before };
  });

  await seen.step("ask_the_agent_to_rework", async () => {
    await page.fill(".diagram-editor-text", "graph TD\n  x --> y\n");
    await page.fill(".diagram-rework-note", "tidy it");
    await page.click(".diagram-rework");
    await page.waitForFunction(() => document.querySelector(".diagram-editor-message").dataset.state === "asked");
    const threads = await rpc(page, "comment.list", { document: book });
    const list = Array.isArray(threads) ? threads : threads.comments ?? threads.threads ?? [];
    return {
      saved: plan().includes("x --> y"),
      asked: list.some((thread) => String(thread.body).startsWith("Rework: tidy it\n\nI changed this picture by hand.")),
    };
  });

  await seen.step("paste_a_picture", async () => {
    await page.click(".diagram-editor-close");
    await ready(page, "plan");
    await page.click(".page-edit");
    await page.waitForSelector(".page-editor-text");
    await page.evaluate(() => {
      const text = document.querySelector(".page-editor-text");
      text.selectionStart = text.selectionEnd = 0;
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array([137, 80, 78, 71])], "shot.png", { type: "image/png" }));
      text.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => document.querySelector(".page-editor-text").value.startsWith("![](images/"));
    const text = await editorText(page);
    return { link: text.slice(0, text.indexOf(")") + 1), stored: existsSync(join(bookFolder, "images", "shot.png")) };
  });

  // Dropped on the text, at each width: the editor takes the drag (the browser's own
  // "no drop" is turned off) and the picture goes in as a pasted one does.
  for (const width of [1400, 900, 390]) {
    await seen.step(`drop_a_picture_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      const name = `dropped-${width}.png`;
      const accepted = await page.evaluate((name) => {
        const text = document.querySelector(".page-editor-text");
        text.selectionStart = text.selectionEnd = 0;
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array([137, 80, 78, 71])], name, { type: "image/png" }));
        const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
        text.dispatchEvent(over);
        text.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
        return over.defaultPrevented;
      }, name);
      await page
        .waitForFunction((name) => document.querySelector(".page-editor-text").value.startsWith(`![](images/${name}`), name, { timeout: 10000 })
        .catch(() => undefined);
      const text = await editorText(page);
      return { accepted, link: text.slice(0, text.indexOf(")") + 1), stored: existsSync(join(bookFolder, "images", name)) };
    });
  }
} finally {
  seen.print();
  await browser.close();
}
