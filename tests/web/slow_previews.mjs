// Reads a book whose pages hold thirty links to a host that never answers, previews
// on: each page's text stands while the previews asked are all unanswered (no preview
// answer comes between the move and its page), no more than a few previews are asked
// at once, the waiting links run no animation, and the one preview that is answered
// later is drawn where its link is.
// Usage: node slow_previews.mjs <web folder> <server url> <book id> <late link> <release file> <screenshots>
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, late, releaseFile, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// The page's calls for previews as the browser sends and ends them.
const previews = { asking: 0, most: 0, answered: 0 };
const isPreview = (request) => request.url().endsWith("/api/rpc") && (request.postData() ?? "").includes('"link.unfurl"');

try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  page.on("request", (request) => {
    if (!isPreview(request)) return;
    previews.asking += 1;
    previews.most = Math.max(previews.most, previews.asking);
  });
  const ended = (request) => {
    if (!isPreview(request)) return;
    previews.asking -= 1;
    previews.answered += 1;
  };
  page.on("requestfinished", ended);
  page.on("requestfailed", ended);
  const shown = async (key, title) => {
    await ready(page, key);
    const text = await page.locator("#page .page-content p", { hasText: `${title} starts here.` }).isVisible();
    const links = await page.locator("#page .page-content a[href^='http://']").count();
    return { text, links };
  };
  const move = async (key, title) => {
    const before = { ...previews };
    await page.click(`.book-nav a.nav-page[data-page="${key}"]`);
    const { text, links } = await shown(key, title);
    return { text, links, answered: previews.answered - before.answered, asked: before.asking > 0 };
  };

  await seen.step("first_page", async () => {
    await page.goto(`${url}/d/${book}/p/index`);
    const { text, links } = await shown("index", "Home");
    // Its previews are asked once the page stands; none of them is answered.
    await page.waitForFunction(() => document.querySelectorAll("#page a[data-chip='pending']").length > 0);
    while (previews.asking === 0) await new Promise((done) => setTimeout(done, 20));
    return { text, links, answered: previews.answered, asked: previews.asking > 0 };
  });

  await seen.step("late_preview_in_place", async () => {
    writeFileSync(releaseFile, "");
    const chip = page.locator(`#page a[href="${late}"]`);
    await page.waitForFunction((address) => document.querySelector(`#page a[href="${address}"]`)?.dataset.chip === "ready", late);
    await page.screenshot({ path: join(shots, "slow_previews_late_1400.png") });
    return {
      chip: await chip.getAttribute("data-chip"),
      text: (await chip.textContent()).trim(),
      in_its_item: await chip.evaluate((node) => node.closest("p")?.textContent.startsWith("See ") ?? false),
    };
  });

  await seen.step("move_to_two", () => move("two", "Two"));
  await seen.step("move_to_three", () => move("three", "Three"));
  // A page whose previews all wait stands still: nothing runs for its waiting links (a
  // line that came and went under each was painted anew in every frame).
  for (const width of [1400, 900, 390]) {
    await seen.step(`waiting_page_still_${width}`, async () => {
      await page.setViewportSize({ width, height: 900 });
      await page.waitForFunction(() => document.querySelectorAll("#page a[data-chip='pending']").length > 0);
      await page.screenshot({ path: join(shots, `slow_previews_waiting_${width}.png`) });
      // The waiting links' own: a narrower window's panels may still be sliding.
      return page.evaluate(() => [...document.querySelectorAll("#page a[data-chip='pending']")].filter((link) => link.getAnimations().length > 0).length);
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
  await seen.step("at_most_two_asked_at_once", async () => previews.most);
  await page.screenshot({ path: join(shots, "slow_previews_three_1400.png") });
  await context.close();
} finally {
  await browser.close();
}
seen.print();
