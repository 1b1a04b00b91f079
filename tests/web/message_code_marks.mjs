// A code mark in an agent's reply ("The total starts here [1]." over a fence marking its
// second line), on a page whose own code block has marks too, at 1400x900, 1280x720,
// 1920x1080, 900x900 and 390x844, each in a new browser context:
//   from_page     the page opened and drawn, then the conversation opened from the panel
//   from_address  the conversation opened straight from its address
// Each step gives the marks of the message (number, line), whether the mark's bar (and
// the number drawn in it) stands on the second line of the code, and whether hovering,
// then pressing, the [1] of the text lights that mark.
// Usage: node message_code_marks.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, frames, launch, ready, windowSizes } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();

// The agent's reply of the conversation a look opens.
const replyOf = (thread) => `.zc-thread[data-thread="${thread}"] .zc-message[data-author="agent"]:has(pre code)`;
let reply = replyOf("c1");

// The bar of the message's mark and the line of code it marks, in the window.
const markAndLine = (page, reply) =>
  page.evaluate((reply) => {
    const message = document.querySelector(reply);
    const code = message.querySelector("pre code");
    const mark = message.querySelector(".code-mark");
    const text = code.textContent;
    const from = text.indexOf("let seenInMessage");
    let range = null;
    let seenLength = 0;
    const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null && range === null; node = walker.nextNode()) {
      const length = node.nodeValue.length;
      if (from >= seenLength && from < seenLength + length) {
        range = document.createRange();
        range.setStart(node, from - seenLength);
        range.setEnd(node, Math.min(length, from - seenLength + 3));
      }
      seenLength += length;
    }
    const line = range.getBoundingClientRect();
    const bar = mark.getBoundingClientRect();
    const number = getComputedStyle(mark, "::after");
    const middle = (box) => box.top + box.height / 2;
    return {
      marks: [...message.querySelectorAll(".code-mark")].map((each) => [each.dataset.mark, each.dataset.line]),
      line: [Math.round(line.top), Math.round(line.height)],
      bar: [Math.round(bar.top), Math.round(bar.height)],
      // The number stands at the bar's top, inside it.
      number_top: number.top,
      bar_on_line: Math.abs(middle(bar) - middle(line)) <= 3 && bar.height >= line.height,
    };
  }, reply);

// Hovering the [1] of the text, then pressing it, lights the mark.
async function lights(page) {
  const ref = page.locator(`${reply} .zc-markdown .code-ref[data-mark="1"]`);
  await ref.scrollIntoViewIfNeeded();
  const lit = () => page.$eval(`${reply} .code-mark[data-mark="1"]`, (mark) => mark.dataset.lit !== undefined);
  await ref.hover();
  await frames(page);
  const byHover = await lit();
  await page.mouse.move(1, 1);
  await frames(page);
  const off = !(await lit());
  await ref.click();
  await frames(page);
  const byPress = await lit();
  return { lit_by_hover: byHover && off, lit_by_press: byPress };
}

async function look(page, name) {
  await page.waitForSelector(`${reply} .code-mark[data-mark="1"]`, { state: "attached", timeout: 30000 });
  await page.locator(`${reply} pre`).scrollIntoViewIfNeeded();
  await frames(page);
  const measured = await markAndLine(page, reply);
  const lit = await lights(page);
  await page.screenshot({ path: join(shots, `${name}.png`) });
  seen.seen[`measured_${name}`] = measured;
  return { marks: measured.marks, bar_on_line: measured.bar_on_line, number_on_line: measured.bar_on_line && measured.number_top === "0px", ...lit };
}

const steps = {
  from_page: async (width, height, thread) => {
    const context = await browser.newContext({ viewport: { width, height } });
    try {
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/p/count`);
      await ready(page, "count");
      await page.waitForSelector('#page .code-mark[data-mark="2"]', { state: "attached", timeout: 30000 });
      // The conversations are drawn with the page, their panel still closed.
      await page.waitForSelector(`${reply} .code-mark[data-mark="1"]`, { state: "attached", timeout: 30000 });
      await page.waitForSelector(".zc-toggle", { timeout: 30000 });
      if ((await page.$("#conversations:not([hidden])")) === null) await page.click(".zc-toggle");
      const heading = `.zc-thread[data-thread="${thread}"] .zc-heading`;
      await page.waitForSelector(heading, { timeout: 30000 });
      if ((await page.$(`.zc-thread[data-thread="${thread}"].zc-open`)) === null) await page.click(heading);
      return await look(page, `message-marks-from-page-${width}x${height}`);
    } finally {
      await context.close();
    }
  },
  from_address: async (width, height, thread) => {
    const context = await browser.newContext({ viewport: { width, height } });
    try {
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/c/${thread}`);
      await ready(page, "count");
      return await look(page, `message-marks-from-address-${width}x${height}`);
    } finally {
      await context.close();
    }
  },
};

const browser = await launch(webFolder);
try {
  let look = 0;
  for (const [name, body] of Object.entries(steps)) {
    for (const [width, height] of windowSizes) {
      look += 1;
      const thread = `c${look}`;
      reply = replyOf(thread);
      await seen.step(`${name}_${width}x${height}`, () => body(width, height, thread));
    }
  }
} finally {
  await browser.close();
}
seen.print();
