// Ligatures in prose as a reader meets them, at 1400, 900 and 390 px: the arrows and
// comparisons of a page and of a message are drawn as their signs, code keeps its
// characters, a copy of the paragraph holds what was typed, and with the flag off the
// characters show as typed. Screenshots go to the folder given.
// Usage: node ligatures.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// What the reader sees of each ligature under `root`: the sign drawn over the typed
// characters, whose own ink is gone; "typed" when the characters show themselves.
const drawn = (page, root) =>
  page.$$eval(`${root} .ligature`, (spans) =>
    spans.map((span) => {
      const sign = getComputedStyle(span, "::after").content;
      const ink = getComputedStyle(span).webkitTextFillColor;
      return sign === "none" && ink !== "rgba(0, 0, 0, 0)" ? `typed ${span.textContent}` : `${span.textContent} ${JSON.parse(sign)}`;
    }),
  );

try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: url });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/p/signs`);
    await ready(page, "signs");
    await seen.step(`page_${width}`, async () => {
      await page.waitForSelector("#page .page-content .ligature", { timeout: 30000 });
      const prose = await drawn(page, "#page .page-content p");
      const inCode = await page.$$eval("#page .page-content :is(code, pre) .ligature", (spans) => spans.length);
      // The conversation a wider window left open stands over a narrow page: closed.
      if (await page.isVisible("#conversations .zc-close")) await page.click("#conversations .zc-close");
      // Selecting the paragraph as a reader would and copying it.
      const paragraph = page.locator("#page .page-content p", { hasText: "Tap" });
      await paragraph.click({ clickCount: 3 });
      await page.keyboard.press("Control+C");
      const copied = (await page.evaluate(() => navigator.clipboard.readText())).trim();
      const box = await paragraph.evaluate((node) => node.getBoundingClientRect().right);
      await page.screenshot({ path: join(shots, `ligatures-${width}.png`) });
      return { prose, in_code: inCode, copied, inside: box <= width };
    });
    await seen.step(`message_${width}`, async () => {
      const thread = await rpc(page, "comment.add", { document: book, body: `Step ${width} -> done`, author: "user", page: "signs" });
      await page.goto(`${url}/d/${book}/c/${thread.id}`);
      const text = `.zc-thread[data-thread="${thread.id}"] .zc-text[data-rendered]`;
      await page.waitForSelector(`${text} .ligature`, { timeout: 30000 });
      await page.screenshot({ path: join(shots, `ligatures-message-${width}.png`) });
      return { text: await drawn(page, text), name: await drawn(page, `.zc-thread[data-thread="${thread.id}"] .zc-name`) };
    });
    await context.close();
  }
  await seen.step("flag_off", async () => {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/signs`, 1400);
    await rpc(page, "settings.set", { key: "flags.ligatures", value: false });
    await page.reload();
    await ready(page, "signs");
    await page.waitForFunction(() => document.documentElement.dataset.ligatures === "off", null, { timeout: 30000 });
    const prose = await drawn(page, "#page .page-content p");
    await rpc(page, "settings.set", { key: "flags.ligatures", value: true });
    await context.close();
    return prose;
  });
} finally {
  await browser.close();
}
seen.print();
