// A person pastes a dictated transcript into a reply, cleans it up (and undoes it
// once), corrects and sends it, sees what dictation learned and answers its question,
// then looks after the rule book and the dictionary under Settings › Dictation. Prints
// what each step saw. The question is pictured at 1400, 900 and 390 px, light and dark.
// Usage: node dictation.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const transcript = "we use kuba and jason today";

const browser = await launch(webFolder);
try {
  const { page } = await openAt(browser, `${url}/d/${book}/p/index`, 1400, { height: 900 });
  const added = await rpc(page, "comment.add", { document: book, page: "index", body: "Which tools?", author: "user" });
  if (added === undefined) throw new Error("comment.add was refused");
  await page.goto(`${url}/d/${book}/c/c1`);
  const thread = '.zc-thread[data-thread="c1"]';
  await page.waitForSelector(`${thread}.zc-open`, { timeout: 30000 });
  const box = `${thread} .zc-composer textarea`;

  // A paste lands in the field as the browser would put it there.
  const paste = async (text) => {
    await page.$eval(
      box,
      (field, text) => {
        field.focus();
        const data = new DataTransfer();
        data.setData("text/plain", text);
        field.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
        field.setRangeText(text, field.selectionStart, field.selectionEnd, "end");
      },
      text,
    );
  };

  await seen.step("clean_up_and_undo", async () => {
    await paste(transcript);
    await page.waitForSelector(`${thread} .zc-clean-up`, { timeout: 30000 });
    const offered = await page.textContent(`${thread} .zc-clean-up`);
    await page.click(`${thread} .zc-clean-up`);
    await page.waitForSelector(`${thread} .zc-clean-undo`, { timeout: 30000 });
    await page.click(`${thread} .zc-clean-undo`);
    return { offered, undone: await page.inputValue(box) };
  });

  await seen.step("cleaned_and_learned", async () => {
    await page.fill(box, "");
    await paste(transcript);
    await page.click(`${thread} .zc-clean-up`, { timeout: 30000 });
    await page.waitForSelector(`${thread} .zc-clean-undo`, { timeout: 30000 });
    const cleaned = await page.inputValue(box);
    await page.fill(box, "We use Cuba and JSON today.");
    await page.focus(box);
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector(`${thread} .zc-rule-question`, { timeout: 30000 });
    return {
      cleaned,
      notice: await page.textContent(`${thread} .zc-rule-notice`),
      question: await page.textContent(`${thread} .zc-rule-question`),
    };
  });

  // The question and both answers stand in the window at every width.
  for (const width of [1400, 900, 390]) {
    await seen.step(`question_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      const question = `${thread} .zc-rule-question`;
      await page.locator(question).scrollIntoViewIfNeeded();
      const inside = await page.$$eval(`${question}, ${question} button`, (nodes) =>
        nodes.every((node) => {
          const box = node.getBoundingClientRect();
          return box.width > 0 && box.left >= 0 && box.right <= document.documentElement.clientWidth;
        }),
      );
      await screenshotBothThemes(page, join(shots, `dictation-question-${width}`));
      return { buttons: await page.$$eval(`${question} button`, (nodes) => nodes.map((node) => node.textContent)), inside };
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });

  await seen.step("question_taken", async () => {
    await page.click(`${thread} .zc-rule-take`);
    await page.waitForSelector(`${thread} .zc-rule-question`, { state: "detached", timeout: 30000 });
    await page.waitForFunction(
      (selector) => document.querySelector(selector)?.textContent.includes("Kuba"),
      `${thread} .zc-rule-notice`,
      { timeout: 30000 },
    );
    return {
      questions: await page.$$eval(`${thread} .zc-rule-question`, (nodes) => nodes.length),
      notice: await page.textContent(`${thread} .zc-rule-notice`),
    };
  });

  const rules = () => page.$$eval(".dictation-rule", (nodes) => nodes.map((node) => node.textContent.replace("×", "").trim()));
  await seen.step("rule_book", async () => {
    await page.goto(`${url}/settings/dictation`);
    await page.waitForSelector(".dictation-rule", { timeout: 30000 });
    const before = await rules();
    await page.click('.dictation-rule[data-kind="exact"] .dictation-rule-delete');
    await page.waitForFunction((count) => document.querySelectorAll(".dictation-rule").length === count, before.length - 1);
    return { before, after: await rules() };
  });

  const terms = () =>
    page.$$eval(".dictionary-term", (nodes) =>
      nodes.map((node) => `${node.querySelector(".dictionary-word").textContent}${node.querySelector(".dictionary-added")?.textContent ?? ""}`),
    );
  await seen.step("dictionary", async () => {
    await page.waitForSelector(".dictionary-add-field", { timeout: 30000 });
    await page.fill(".dictionary-add-field", "Superwhisper");
    await page.click(".dictionary-add");
    await page.waitForSelector('.dictionary-term[data-term="Superwhisper"]', { timeout: 30000 });
    const added = await terms();
    await page.click('.dictionary-term[data-term="Superwhisper"] .dictionary-rename');
    await page.fill(".dictionary-rename-field", "SuperWhisper");
    await page.click(".dictionary-rename-save");
    await page.waitForSelector('.dictionary-term[data-term="SuperWhisper"]', { timeout: 30000 });
    const renamed = await terms();
    await page.click('.dictionary-term[data-term="SuperWhisper"] .dictionary-delete');
    await page.waitForSelector(".dictionary-term", { state: "detached", timeout: 30000 });
    return { added, renamed, deleted: await terms() };
  });
} finally {
  await browser.close();
}
seen.print();
