// The human's edits and an agent's writes of the same page, with the pages open at 1400,
// 900 and 390 px: each page says what the server did with the edits, and after a
// checkout of another branch what it did not put back and why. Prints what each width saw.
// Usage: node edit_notices.mjs <web folder> <server url> <book id> <book folder> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, rpc, screenshotBothThemes } from "./browser.mjs";

const [webFolder, url, book, bookFolder, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const widths = [1400, 900, 390];
const planFile = join(bookFolder, "plan.md");
const plan = () => readFileSync(planFile, "utf8");
const git = (...args) =>
  execFileSync("git", ["-C", bookFolder, "-c", "user.name=Test", "-c", "user.email=test@example.org", ...args], { encoding: "utf8" });
mkdirSync(shots, { recursive: true });

// What a notice of the kind says, in each page once it stands there.
const notice = (kind, page) => `.edit-notice[data-kind="${kind}"][data-page="${page}"]`;
const shown = (page, selector) =>
  page.$$eval(selector, (nodes) => nodes.map((node) => node.querySelector(".edit-notice-text").textContent));
const places = (page, selector) =>
  page.$eval(selector, (node) =>
    Array.from(node.querySelectorAll(".edit-notice-place")).map((place) => [
      place.querySelector(".edit-notice-ours").textContent,
      place.querySelector(".edit-notice-theirs").textContent,
    ]),
  );

// The human saves `source` over `base` through the page's own method; then the agent
// writes `agent` (made from `base`) over the file, as an editor holding the older text would.
async function humanThenAgent(page, base, source, agent) {
  await rpc(page, "page.save", { document: book, page: "plan", base, source });
  writeFileSync(planFile, agent);
}

try {
  const pages = [];
  for (const width of widths) {
    const { page } = await openAt(browser, `${url}/d/${book}/p/plan`, width);
    page.setDefaultTimeout(30000);
    await page.waitForFunction(() => document.querySelector("#connection").dataset.state === "connected");
    pages.push({ width, page });
  }
  const first = pages[0].page;
  const everywhere = async (name, body) => {
    for (const { width, page } of pages) await seen.step(`${name}_${width}`, () => body(page, width));
  };

  const before = plan();
  await humanThenAgent(
    first,
    before,
    before.replace("First line.", "First line, by the human."),
    before.replace("Third line.", "Third line, by the agent."),
  );
  await everywhere("put_back", async (page) => {
    await page.waitForSelector(notice("restored", "plan"));
    return { file: plan(), shown: await shown(page, notice("restored", "plan")) };
  });

  const merged = plan();
  await humanThenAgent(
    first,
    merged,
    merged.replace("First line, by the human.", "First line, by the human again.").replace("Second line.", "Second line, by the human."),
    merged.replace("First line, by the human.", "First line, by the agent again."),
  );
  await everywhere("agent_kept", async (page) => {
    await page.waitForSelector(notice("agent-kept", "plan"));
    const selector = notice("agent-kept", "plan");
    return { file: plan(), shown: await shown(page, selector), places: await places(page, selector) };
  });

  // The server moves page a, rewriting the links of index and b; once the watcher has
  // seen those writes (a later write of the book is announced), the move is committed and
  // the other branch checked out, which changes index and b under the server's writes.
  const cursor = (await rpc(first, "status", {})).cursor;
  await rpc(first, "page.move", { document: book, page: "a", folder: "docs/" });
  writeFileSync(join(bookFolder, "scratch.md"), `# Scratch\n\n${cursor}\n`);
  await rpc(first, "events.wait", { since: cursor, kinds: ["document_changed"], timeout_ms: 30000 });
  git("add", "-A");
  git("commit", "-q", "-m", "moved a");
  git("checkout", "-q", "other");
  await everywhere("not_merged_back", async (page, width) => {
    const selector = notice("not-merged-back", "index");
    await page.waitForSelector(selector);
    await screenshotBothThemes(page, join(shots, `edit_notices-${width}`));
    const [text] = await shown(page, selector);
    return { clean: git("status", "--porcelain") === "", shown: text, places: await places(page, selector) };
  });

  await everywhere("dismissed", async (page) => {
    const selector = notice("restored", "plan");
    await page.click(`${selector} .edit-notice-dismiss`);
    await page.waitForSelector(selector, { state: "detached" });
    return { left: (await page.$(notice("agent-kept", "plan"))) !== null };
  });
} finally {
  await browser.close();
}
seen.print();
