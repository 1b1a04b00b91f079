// A person edits a page in the browser while the agent writes the same file: ticks a
// task, edits a property, edits the markdown and saves with Ctrl+S, sees the agent's
// write merged into the open text and a clash listed, is refused a broken diagram,
// asks the agent to rework one, and pastes a picture. Prints what each step saw.
// Usage: node saving.mjs <web folder> <server url> <book id> <book folder>
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, bookFolder] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const planFile = join(bookFolder, "plan.md");
const plan = () => readFileSync(planFile, "utf8");
const waitFor = async (check, what) => {
  for (let i = 0; i < 100; i++) {
    if (check()) return true;
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`waited in vain for ${what}`);
};
const editorText = (page) => page.inputValue(".page-editor-text");
// A change is drawn again once the server announced it; the next step waits for that.
const settle = (page) => page.waitForTimeout(1000);

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  await page.goto(`${url}/d/${book}/p/plan`);
  await ready(page, "plan");
  await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");

  await seen.step("tick_a_task", async () => {
    await page.check('input[data-task="plan/1"]');
    await waitFor(() => plan().includes("- [x] first"), "the ticked box");
    return plan().split("\n").filter((line) => line.startsWith("- ["));
  });

  await seen.step("edit_a_property", async () => {
    await settle(page);
    await ready(page, "plan");
    await page.click('.page-properties .property[data-name="status"] dd');
    await page.fill(".property-input", "done");
    await page.press(".property-input", "Enter");
    await waitFor(() => plan().includes("status: done"), "the property");
    return plan().split("\n")[1];
  });

  await seen.step("edit_keeps_the_loaded_text_and_saves_with_ctrl_s", async () => {
    await settle(page);
    await ready(page, "plan");
    await page.click(".page-edit");
    await page.waitForSelector(".page-editor-text");
    const loaded = (await editorText(page)) === plan();
    await page.fill(".page-editor-text", (await editorText(page)).replace("Text line one.", "Text line ONE."));
    await page.press(".page-editor-text", "Control+s");
    await waitFor(() => plan().includes("Text line ONE."), "the saved text");
    await page.waitForFunction(() => document.querySelector(".page-editor-status").dataset.state === "saved");
    return { loaded, status: await page.textContent(".page-editor-status") };
  });

  await seen.step("the_agents_write_is_merged_into_the_open_text", async () => {
    await page.fill(".page-editor-text", (await editorText(page)).replace("Text line ONE.", "Text line 1!"));
    writeFileSync(planFile, plan().replace("Text line two.", "Agent line two."));
    await page.waitForFunction(() => document.querySelector(".page-editor-text").value.includes("Agent line two."));
    const text = await editorText(page);
    await page.press(".page-editor-text", "Control+s");
    await waitFor(() => plan().includes("Text line 1!"), "the merged save");
    await page.waitForFunction(() => document.querySelector(".page-editor-status").dataset.state === "saved");
    return { open: text.includes("Text line 1!"), file: plan().includes("Agent line two.") };
  });

  await seen.step("a_clash_is_listed_and_the_humans_line_wins", async () => {
    await page.fill(".page-editor-text", (await editorText(page)).replace("Agent line two.", "Human two."));
    writeFileSync(planFile, plan().replace("Agent line two.", "Agent TWO."));
    await page.waitForSelector(".edit-conflict");
    const clash = await page.textContent(".edit-conflict");
    await page.press(".page-editor-text", "Control+s");
    await waitFor(() => plan().includes("Human two."), "the human's line");
    await page.waitForFunction(() => document.querySelector(".page-editor-status").dataset.state === "saved");
    const status = await page.textContent(".page-editor-status");
    await page.click(".page-editor-close");
    return { clash: clash.includes("Human two.") && clash.includes("Agent TWO."), status, agent: plan().includes("Agent TWO.") };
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
    const threads = await page.evaluate(async (id) => {
      const response = await fetch("/api/rpc", {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ method: "comment.list", params: { document: id } }),
      });
      return (await response.json()).result;
    }, book);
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
} finally {
  seen.print();
  await browser.close();
}
