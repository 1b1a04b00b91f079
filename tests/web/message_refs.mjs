// Numbers and places inside a conversation's messages, in a browser against a running
// zenip server, at 1400, 900 and 390 px: an agent's reply names a block of another page
// as [1] and two lines of a file as [2], shown as an excerpt, and marks a line of its
// code, which takes the number 3 after them; the human's reply names the mark [3] and
// marks a line of its own, numbered 4. The [1] in the text goes to its place, the [3]
// lights the mark, and `pick` takes a block of a message and a place in a picture.
// Usage: node message_refs.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <scratch folder> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home, scratch, shots] = process.argv.slice(2);
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });
const browser = await launch(webFolder);
mkdirSync(shots, { recursive: true });

const thread = ".zc-thread[data-thread='c1']";
const agentReply = `${thread} .zc-message[data-author='agent']`;

try {
  const setup = await (await browser.newContext()).newPage();
  await setup.goto(`${url}/d/${book}/p/index`);
  await ready(setup, "index");
  const index = await rpc(setup, "page.get", { document: book, page: "index" });
  const block = index.blocks[index.blocks.length - 1].key;
  await rpc(setup, "comment.add", { document: book, body: "Where is it?", author: "user", page: "photos" });
  const project = join(scratch, "project");
  mkdirSync(project, { recursive: true });
  const file = join(project, "start.js");
  writeFileSync(file, "const a = 1;\nconst b = a + 1;\nexport { b };\n// end\n");
  const refs = join(scratch, "refs.json");
  writeFileSync(
    refs,
    JSON.stringify([
      { n: 1, page: "index", anchor: { type: "block", block } },
      { n: 2, file, root: project, anchor: { type: "source", start_line: 2, end_line: 3 }, excerpt: true },
      { n: 2, file, root: project, anchor: { type: "source", start_line: 1, end_line: 1, side: "old" }, excerpt: true },
    ]),
  );
  cli("comment", "reply", "c1", "It starts at [1], the lines are [2].\n\n```js marks=2\nlet x = 1;\nlet y = 2;\n```\n", "--refs", refs);
  await rpc(setup, "comment.reply", { comment: "c1", author: "user", body: "Why [3]?\n\n```js marks=1\nlet z = 3;\n```\n" });
  const agentId = (await rpc(setup, "comment.list", { document: book }))[0].replies[0].id;
  await setup.context().close();

  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "photos");
    await page.waitForSelector(`${agentReply} .zc-text[data-rendered="true"]`, { timeout: 30000 });

    // The lines asked for as excerpts show as the diff draws them: lines of the file as
    // it stands read from it, numbered from 2, and a line before the change as removed.
    await seen.step(`excerpt_${width}`, async () => {
      const excerpts = `${agentReply} .zc-excerpt[data-n="2"]`;
      await page.waitForSelector(`${excerpts} .review-row-ctx`, { timeout: 30000 });
      await page.locator(excerpts).first().scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `message-refs-${width}.png`) });
      return page.$$eval(excerpts, (nodes) =>
        nodes.map((node) => ({
          head: node.querySelector(".zc-excerpt-head")?.textContent,
          rows: Array.from(node.querySelectorAll(".review-row")).map((row) =>
            [".review-old", ".review-new", ".review-mark", ".review-text"].map((part) => row.querySelector(part)?.textContent),
          ),
          chip: node.closest(".zc-message")?.querySelector(".zc-file-ref") !== null,
          fits: node.getBoundingClientRect().right <= (node.closest(".zc-thread")?.getBoundingClientRect().right ?? 0) + 1,
        })),
      );
    });
    // The marks take the conversation's numbers: 3 after the agent's two references,
    // 4 in the human's reply; the [3] in the reply lights the agent's mark.
    await seen.step(`marks_${width}`, async () => {
      await page.waitForSelector(`${thread} .code-mark[data-mark="4"]`, { state: "attached", timeout: 30000 });
      const numbers = await page.$$eval(`${thread} .code-mark`, (marks) => marks.map((mark) => [mark.closest(".zc-message").dataset.author, mark.dataset.mark, mark.dataset.line]));
      const ref = await page.waitForSelector(`${thread} .zc-message[data-author='user'] .code-ref[data-mark="3"]`, { timeout: 30000 });
      await ref.scrollIntoViewIfNeeded();
      await ref.hover();
      await page.waitForSelector(`${agentReply} .code-mark[data-mark="3"][data-lit]`, { state: "attached", timeout: 30000 });
      return numbers;
    });
    // `pick`, then a click on a paragraph of the agent's message: a reference to that
    // message. Below 860 px the panel steps down to the lower part of the window while a
    // place is picked, and its messages stay there to be picked.
    await seen.step(`pick_message_${width}`, async () => {
      await page.click(`${thread} .zc-pick`);
      await page.waitForSelector("body.zc-picking", { state: "attached", timeout: 30000 });
      const paragraph = await page.waitForSelector(`${agentReply} .zc-markdown > p`, { timeout: 30000 });
      await paragraph.scrollIntoViewIfNeeded();
      await paragraph.click();
      await page.waitForSelector(`${thread} .zc-picked-place`, { timeout: 30000 });
      const chip = await page.textContent(`${thread} .zc-picked-place`);
      await page.fill(`${thread} .zc-composer textarea`, `The message at ${width}`);
      await page.click(`${thread} .zc-composer .zc-send`);
      await page.waitForSelector(`${thread} .zc-picked-place`, { state: "detached", timeout: 30000 });
      const sent = (await rpc(page, "comment.list", { document: book }))[0].replies.at(-1);
      const anchor = sent.refs[0].anchor;
      const link = await page.waitForSelector(`${thread} .zc-message[data-message="${sent.id}"] .zc-ref`, { timeout: 30000 });
      await link.click();
      await page.waitForSelector(`${thread} .zc-message[data-message="${agentId}"][data-shown]`, { state: "attached", timeout: 30000 });
      return { chip, anchor: [anchor.type, anchor.comment, anchor.reply === agentId, anchor.quote, anchor.by], page: sent.refs[0].page ?? null };
    });
    // `pick`, then a click on the picture: a point of it, sent with its marked copy.
    await seen.step(`pick_picture_${width}`, async () => {
      await page.click(`${thread} .zc-pick`);
      await page.waitForSelector("body.zc-picking", { state: "attached", timeout: 30000 });
      // A locator: the page's marks may draw the picture's frame again meanwhile.
      const image = page.locator("article.page .zc-picture-frame img");
      await image.scrollIntoViewIfNeeded({ timeout: 30000 });
      const box = await image.boundingBox();
      await page.mouse.click(box.x + box.width / 4, box.y + box.height / 2);
      await page.waitForSelector(`${thread} .zc-picked-place`, { timeout: 30000 });
      const chip = await page.textContent(`${thread} .zc-picked-place`);
      const picking = await page.$("body.zc-picking");
      await page.fill(`${thread} .zc-composer textarea`, `The picture at ${width}`);
      await page.click(`${thread} .zc-composer .zc-send`);
      await page.waitForSelector(`${thread} .zc-picked-place`, { state: "detached", timeout: 30000 });
      const sent = (await rpc(page, "comment.list", { document: book }))[0].replies.at(-1);
      const [ref] = sent.refs;
      const [region] = ref.anchor.regions;
      return {
        chip,
        stillPicking: picking !== null,
        page: ref.page,
        near: Math.abs(region.x - 0.25) < 0.1 && Math.abs(region.y - 0.5) < 0.1 && region.w === undefined,
        marked: ref.marked?.name,
      };
    });
    // The [1] in the agent's text goes to the block it names on the other page.
    await seen.step(`number_link_${width}`, async () => {
      const link = await page.waitForSelector(`${agentReply} .zc-text .zc-ref-link[data-n="1"]`, { timeout: 30000 });
      const written = await link.textContent();
      await link.scrollIntoViewIfNeeded();
      await link.click();
      await ready(page, "index");
      await page.waitForFunction(
        (key) => {
          const node = Array.from(document.querySelectorAll("article.page [data-block]")).find((n) => n.dataset.block === key);
          const box = node?.getBoundingClientRect();
          return box !== undefined && box.bottom > 0 && box.top < window.innerHeight;
        },
        block,
        { timeout: 30000 },
      );
      const excerptLink = await page.$(`${agentReply} .zc-text .zc-ref-link[data-n="2"]`);
      return { written, excerptLink: excerptLink !== null };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
