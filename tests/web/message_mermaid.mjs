// A Mermaid fence in a message, at every window size: once the message is drawn and the
// server has said which of its blocks are live, its source shows once, as code, and no
// box offers to edit a block that draws nothing; the same after a reload.
// Usage: node message_mermaid.mjs <web folder> <server url> <book id> <thread> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, stepInEachWindow } from "./browser.mjs";

const [webFolder, url, book, thread, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const message = `.zc-thread.zc-open[data-thread="${thread}"] .zc-message`;

// The answer of the server's word on the message's live blocks.
const liveBlocksAnswered = (page) =>
  page.waitForResponse((response) => response.url().endsWith("/api/rpc") && (response.request().postData() ?? "").includes('"message.blocks"'), {
    timeout: 30000,
  });

// What the drawn message shows of the diagram's source, once its text and its live
// blocks are both in.
async function shown(page, answered) {
  await answered;
  await page.waitForSelector(`${message} .zc-text[data-rendered]`, { timeout: 30000 });
  // The slot fills in the frame the answer lands in.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page.$eval(`.zc-thread.zc-open[data-thread="${thread}"]`, (node) => ({
    sources: Array.from(node.querySelectorAll("pre")).filter((pre) => pre.textContent.includes("Draft --> Review")).length,
    as_code: node.querySelector("pre > code.language-mermaid") !== null,
    edit_boxes: node.querySelectorAll(".zc-block-edit").length,
  }));
}

await stepInEachWindow(browser, seen, "mermaid_in_a_message", async (width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  try {
    const page = await context.newPage();
    let answered = liveBlocksAnswered(page);
    await page.goto(`${url}/d/${book}/c/${thread}`);
    const first = await shown(page, answered);
    await page.screenshot({ path: join(shots, `message-mermaid-${width}x${height}.png`) });
    answered = liveBlocksAnswered(page);
    await page.reload();
    const reloaded = await shown(page, answered);
    return { first, reloaded };
  } finally {
    await context.close();
  }
});
