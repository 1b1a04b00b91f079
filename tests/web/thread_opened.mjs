// A conversation opened by its address, as a link or a notification opens it, at the
// window sizes people use: it opens at its end, so that the newest message's steps, the
// conversation's tools, the suggested answers and the reply box stand in view with
// nothing over them, before the reader scrolls. Every control of the open conversation
// whose middle the panel shows is pressed where it stands (the element at its centre is
// the control itself), and those the reader needs at once are shown. The newest
// message's author line and first line stand in view, themselves at their place, not
// under the heading: where that message and what follows it are taller than the room,
// the conversation opens at that message's beginning, and the reader reaches the rest
// by turning the wheel down to the end, where all the reader needs then stands. Usage:
//   node thread_opened.mjs <web folder> <server url> <book id> <screenshot folder> <thread>=<kind>...
// where a kind names what the thread's newest message holds: "answers" (suggested
// answers) or "questions" (a questions form).
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, until } from "./browser.mjs";

const [webFolder, url, book, shots, ...threads] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });
const browser = await launch(webFolder);

// What the reader needs at once in a thread whose newest message holds `kind`.
const needed = {
  answers: [".zc-suggestion", ".zc-tools button", ".zc-tools input", ".zc-field", ".zc-send"],
  questions: [".zq-send", ".zq-aside", ".zc-tools button", ".zc-tools input", ".zc-field", ".zc-send"],
};

// In the page: the open thread's controls whose middle the panel shows but another
// element takes (`covered`), and the needed ones whose middle it does not show
// (`out_of_view`). The panel shows what lies below its heading and the open thread's
// heading (stuck at its top: what scrolls under them is scrolled away) and, but for the
// reply box's own, above the reply box (stuck at its foot over what lies under it),
// inside the window. And the newest message's author line and first line (`newest`):
// "shown" when the element at their middle is their own, else what stands there.
const looked = (page, thread, wanted) =>
  page.evaluate(
    ({ thread, wanted }) => {
      const panel = document.getElementById("conversations");
      const section = panel.querySelector(`.zc-thread.zc-open[data-thread="${thread}"]`);
      if (section === null) return { covered: ["the thread is not open"], out_of_view: [] };
      const frame = panel.getBoundingClientRect();
      const heading = section.querySelector(":scope > .zc-heading");
      const top = Math.max(frame.top, panel.querySelector(".zc-panel-head").getBoundingClientRect().bottom, heading.getBoundingClientRect().bottom);
      const bottom = Math.min(frame.top + panel.clientHeight, window.innerHeight);
      const replyTop = section.querySelector(".zc-composer").getBoundingClientRect().top;
      const foot = (node) => (node.closest(".zc-composer") === null ? Math.min(bottom, replyTop) : bottom);
      const name = (node) => (node.closest("label")?.textContent || node.textContent || node.getAttribute("aria-label") || node.className).trim().slice(0, 30);
      const middle = (node) => {
        const box = node.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2, shown: box.width > 0 && box.height > 0 };
      };
      const pressed = (node) => {
        const { x, y } = middle(node);
        const hit = document.elementFromPoint(x, y);
        return hit !== null && (hit === node || node.contains(hit));
      };
      const under = (node) => {
        const { x, y } = middle(node);
        const hit = document.elementFromPoint(x, y);
        return hit === null ? "nothing" : `${hit.tagName.toLowerCase()}.${[...hit.classList].join(".")}`;
      };
      const covered = [];
      if (!pressed(heading)) covered.push(`the heading under ${under(heading)}`);
      const controls = section.querySelectorAll(".zc-thread-body :is(button, input, textarea, select, a[href], summary, [role=button])");
      for (const control of controls) {
        const { y, shown } = middle(control);
        if (!shown || y < top || y > foot(control)) continue;
        if (!pressed(control)) covered.push(`${name(control)} under ${under(control)}`);
      }
      const outOfView = [];
      for (const selector of wanted) {
        const found = [...section.querySelectorAll(selector)].filter((node) => middle(node).shown);
        if (found.length === 0) outOfView.push(`${selector}: none`);
        for (const node of found) {
          const { y } = middle(node);
          if (y < top || y > foot(node)) outOfView.push(name(node));
        }
      }
      const newest = [...section.querySelectorAll(".zc-message[data-message]")].at(-1);
      const author = newest.querySelector(":scope > header > .zc-author");
      const firstLine = newest.querySelector(".zc-text > *");
      const standing = (node, what) => {
        if (node === null) return `no ${what}`;
        const box = node.getBoundingClientRect();
        // The middle of its first line.
        const line = Math.min(box.height, parseFloat(getComputedStyle(node).lineHeight) || box.height);
        const x = box.left + Math.min(box.width / 2, 20);
        const y = box.top + line / 2;
        if (y < frame.top || y > Math.min(bottom, replyTop)) return `${what} out of view`;
        const hit = document.elementFromPoint(x, y);
        if (hit !== null && (hit === node || node.contains(hit))) return "shown";
        return `${what} under ${hit === null ? "nothing" : `${hit.tagName.toLowerCase()}.${[...hit.classList].join(".")}`}`;
      };
      const below = Math.round(newest.getBoundingClientRect().top - heading.getBoundingClientRect().bottom);
      return { covered, out_of_view: outOfView, newest: [standing(author, "author"), standing(firstLine, "first line")], below };
    },
    { thread, wanted },
  );

try {
  for (const [width, height] of [
    [1400, 900],
    [1280, 720],
    [1920, 1080],
    [900, 900],
    [390, 844],
  ]) {
    for (const pair of threads) {
      const [thread, kind] = pair.split("=");
      await seen.step(`${thread}_${width}x${height}`, async () => {
        const context = await browser.newContext({ viewport: { width, height } });
        const page = await context.newPage();
        try {
          await page.goto(`${url}/d/${book}/c/${thread}`);
          const open = `.zc-thread.zc-open[data-thread="${thread}"]`;
          await page.waitForSelector(`${open} .zc-send`, { state: "visible", timeout: 30000 });
          // Its messages' texts drawn, the thread's last parts with them.
          await page.waitForFunction((open) => document.querySelector(`${open} .zc-text:not([data-rendered])`) === null, open, { timeout: 30000 });
          let last;
          try {
            await until(
              async () => {
                last = await looked(page, thread, needed[kind]);
                // At its end, or at its newest message's beginning, right under the heading.
                const placed = last.out_of_view.length === 0 || (last.below >= 0 && last.below < 10);
                return placed && last.covered.length === 0 && last.newest.every((part) => part === "shown");
              },
              () => `the opened thread shown whole at its end (${JSON.stringify(last)})`,
              { timeout: 10000, every: 100 },
            );
          } catch {
            // What stood in the way is the answer.
          }
          await page.screenshot({ path: join(shots, `thread-opened-${thread}-${width}x${height}.png`) });
          // The reader turns the wheel over the conversation down to its end.
          const over = await page.evaluate(() => {
            const box = document.getElementById("conversations").getBoundingClientRect();
            return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
          });
          await page.mouse.move(over.x, over.y);
          let end;
          await until(
            async () => {
              end = await looked(page, thread, needed[kind]);
              if (end.covered.length === 0 && end.out_of_view.length === 0) return true;
              await page.mouse.wheel(0, 200);
              return false;
            },
            () => `the thread's end reached with the wheel (${JSON.stringify(end)})`,
            { timeout: 10000, every: 100 },
          ).catch(() => undefined);
          await page.screenshot({ path: join(shots, `thread-opened-${thread}-${width}x${height}-end.png`) });
          return { covered: last.covered, out_of_view: last.out_of_view, newest: last.newest, at_the_end: { covered: end.covered, out_of_view: end.out_of_view } };
        } finally {
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
  seen.print();
}
