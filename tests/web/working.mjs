// What agents said they work on, as the reader meets it at 1400, 900 and 390 px: a line
// under the title of the page it names and the agent beside that page in the page list,
// both again after a reload; then the agent says it is done (`zenip working --done`
// from its pane) and its marks go while the other agent's stay. Prints what each step
// saw. Usage: node working.mjs <web folder> <server url> <book id> <screenshot folder>
//   <zenip program> <zenip home>
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { Observations, launch, openAt, ready, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, shots, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const line = "#page .page-activity";
const mark = 'a.nav-page[data-page="index"] + .nav-activity';

// What the reader sees of the marks, the list opened where it is a drawer.
async function marks(page) {
  const drawer = await page.isVisible(".nav-button");
  if (drawer) await page.click(".nav-button");
  await page.waitForSelector(line, { timeout: 30000 });
  await page.waitForSelector(mark, { state: "visible", timeout: 30000 });
  // The drawer has slid in (the working agent's own animation runs on).
  await page.waitForFunction(
    () => document.getAnimations().every((running) => !(running instanceof CSSTransition) || running.playState !== "running"),
    null,
    { timeout: 30000 },
  );
  const result = await page.evaluate(
    ([line, mark]) => {
      const shown = document.querySelector(line);
      const beside = document.querySelector(mark);
      const inside = [shown, beside].every((node) => {
        const box = node.getBoundingClientRect();
        return box.width > 0 && box.left >= 0 && box.right <= document.documentElement.clientWidth;
      });
      const parts = (node) =>
        node === null ? null : [...node.querySelectorAll(".nav-activity-name, .nav-activity-note")].map((part) => part.textContent);
      return {
        page: shown.textContent,
        list: parts(beside),
        title: beside.title,
        under_title: shown.previousElementSibling?.classList.contains("block-heading") ?? false,
        inside,
        other_page_line: document.querySelectorAll(`${line}:not([data-agent="claude"])`).length,
        other_list: parts(document.querySelector('a.nav-page[data-page="guide/setup"] + .nav-activity')),
      };
    },
    [line, mark],
  );
  return { result, drawer };
}

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    await ready(page, "index");
    await seen.step(`shown_${width}`, async () => {
      const { result, drawer } = await marks(page);
      await screenshotBothThemes(page, join(shots, `working-${width}`));
      if (drawer) await page.keyboard.press("Escape");
      return result;
    });
    await seen.step(`after_reload_${width}`, async () => {
      await page.reload();
      await ready(page, "index");
      const { result } = await marks(page);
      return result;
    });
    await context.close();
  }
  await seen.step("done", async () => {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, 1400);
    await ready(page, "index");
    await page.waitForSelector(line, { timeout: 30000 });
    execFileSync(zenip, ["working", "--done"], {
      env: { ...process.env, ZENIP_HOME: home, HERDR_ENV: "1", HERDR_PANE_ID: "w1:p1", CLAUDE_CODE_SESSION_ID: "s-1" },
      timeout: 30000,
    });
    await page.waitForSelector(line, { state: "detached", timeout: 30000 });
    const result = await page.evaluate(() => ({
      page_lines: document.querySelectorAll("#page .page-activity").length,
      list_marks: [...document.querySelectorAll(".nav-activity")].map((node) => node.previousElementSibling?.dataset.page),
    }));
    await context.close();
    return result;
  });
} finally {
  await browser.close();
}
seen.print();
