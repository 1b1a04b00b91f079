// A message's references in a browser against a running zenip server, at 1400, 900 and
// 390 px: an agent's reply names a block of this page, a whole other page and a node
// of a diagram; each shows as a chip with its number, and pressing one shows its place.
// Usage: node references.mjs <web folder> <server url> <book id> <zenip program> <zenip home> <scratch folder>
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home, scratch] = process.argv.slice(2);
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
const cli = (...args) => execFileSync(zenip, args, { env, encoding: "utf8" });
const browser = await launch(webFolder);

const inView = (page, key) =>
  page.waitForFunction(
    (key) => {
      const node = Array.from(document.querySelectorAll("article.page [data-block]")).find((n) => n.dataset.block === key);
      if (node === undefined) return false;
      const box = node.getBoundingClientRect();
      return box.bottom > 0 && box.top < window.innerHeight;
    },
    key,
    { timeout: 30000 },
  );

try {
  const setup = await (await browser.newContext()).newPage();
  await setup.goto(`${url}/d/${book}/p/index`);
  await ready(setup, "index");
  const index = await rpc(setup, "page.get", { document: book, page: "index" });
  const diagrams = await rpc(setup, "page.get", { document: book, page: "reference/diagrams" });
  const block = index.blocks[index.blocks.length - 1].key;
  const drawn = diagrams.blocks.find((b) => b.diagram !== undefined);
  const node = "Stop";
  await rpc(setup, "comment.add", { document: book, body: "Where is it?", author: "user", page: "index" });
  const refs = join(scratch, "refs.json");
  writeFileSync(
    refs,
    JSON.stringify([
      { n: 1, page: "index", anchor: { type: "block", block } },
      { n: 2, page: "guide/setup" },
      { n: 3, page: "reference/diagrams", diagram: drawn.diagram, anchor: { type: "node", key: node } },
    ]),
  );
  cli("comment", "reply", "c1", "See [1], [2] and [3].", "--refs", refs);
  await setup.context().close();

  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 700 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "index");
    const chips = ".zc-thread[data-thread='c1'] .zc-message[data-author='agent'] .zc-refs .zc-ref";
    await seen.step(`chips_${width}`, async () => {
      await page.waitForSelector(chips, { timeout: 30000 });
      return page.$$eval(chips, (nodes) => nodes.map((chip) => chip.textContent));
    });
    await seen.step(`diagram_chip_${width}`, async () => {
      await page.click(`${chips}[data-n="3"]`);
      await ready(page, "reference/diagrams");
      await inView(page, drawn.key);
      return new URL(page.url()).pathname.endsWith("/p/reference/diagrams");
    });
    await seen.step(`block_chip_${width}`, async () => {
      await page.click(`${chips}[data-n="1"]`);
      await ready(page, "index");
      await inView(page, block);
      return new URL(page.url()).pathname.endsWith("/p/index");
    });
    // `pick` from the reply field: the next click on a block of the page names it.
    await seen.step(`picked_${width}`, async () => {
      const thread = ".zc-thread[data-thread='c1']";
      await page.click(`${thread} .zc-pick`);
      await page.waitForSelector("body.zc-picking", { state: "attached", timeout: 30000 });
      // A locator, not a handle: on a loaded machine the page was seen drawn again after
      // it came, and a handle then held the block drawn before.
      const target = page.locator(`article.page [data-block="${block}"]`);
      await target.scrollIntoViewIfNeeded({ timeout: 30000 });
      await target.click({ timeout: 30000 });
      await page.waitForSelector(`${thread} .zc-picked-place`, { timeout: 30000 });
      const chip = await page.textContent(`${thread} .zc-picked-place`);
      await page.fill(`${thread} .zc-composer textarea`, `Picked at ${width}`);
      await page.click(`${thread} .zc-composer .zc-send`);
      await page.waitForSelector(`${thread} .zc-picked-place`, { state: "detached", timeout: 30000 });
      const sent = (await rpc(page, "comment.list", { document: book }))[0].replies.at(-1);
      return { chip, body: sent.body, refs: sent.refs.map((ref) => [ref.page, ref.anchor.type, ref.anchor.block === block]) };
    });
    // The same picking from the keyboard: `pick`'s default key, and Escape gives up.
    await seen.step(`pick_key_${width}`, async () => {
      await page.evaluate(() => document.activeElement?.blur());
      await page.keyboard.press("Shift+Meta+KeyC");
      await page.waitForSelector("body.zc-picking", { state: "attached", timeout: 30000 });
      await page.keyboard.press("Escape");
      await page.waitForSelector("body.zc-picking", { state: "detached", timeout: 30000 });
      return true;
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
