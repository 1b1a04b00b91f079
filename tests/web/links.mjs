// Link chips in a real browser: a message that links a GitHub pull request shows the
// pull request's card, looked up through the stand-in gh of tests/fakes/links; a link
// the server does not look up stays a plain link. Usage:
//   node links.mjs <web folder> <server url> <book id> <zenip binary> <home>
import { spawnSync } from "node:child_process";
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();

function cli(...args) {
  const env = { ...process.env, ZENIP_HOME: home };
  delete env.ZENIP_URL;
  const result = spawnSync(zenip, ["--json", ...args], { env, encoding: "utf8", timeout: 30000 });
  if (result.status !== 0) throw new Error(`zenip ${args.join(" ")}: ${result.stderr}${result.stdout}`);
  return result.stdout.trim() === "" ? null : JSON.parse(result.stdout);
}

const browser = await launch(webFolder);
try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  cli("comment", "add", book, "Please review https://github.com/o/r/pull/12. Local: http://localhost:8080/x", "--page", "index");
  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  await page.waitForSelector('.zc-thread[data-thread="c1"]', { state: "attached", timeout: 30000 });
  if (await page.isHidden("#conversations")) await page.click(".zc-toggle");
  if ((await page.$('.zc-thread[data-thread="c1"].zc-open')) === null) await page.click('.zc-thread[data-thread="c1"] .zc-heading');

  await seen.step("chip", async () => {
    const chip = page.locator('.zc-text a.link-chip[data-chip="ready"]');
    await chip.waitFor({ timeout: 30000 });
    return { text: await chip.textContent(), tone: await chip.getAttribute("data-tone") };
  });
  await seen.step("card", async () => {
    await page.click('.zc-text a.link-chip[data-chip="ready"]');
    const card = page.locator(".zc-text .link-card");
    await card.waitFor({ timeout: 30000 });
    return {
      title: await card.locator(".link-card-title").textContent(),
      state: await card.locator(".link-card-state").textContent(),
      place: await card.locator(".link-card-place").textContent(),
      facts: await card.locator(".link-fact").evaluateAll((nodes) => nodes.map((node) => node.dataset.kind)),
    };
  });
  // The thread is drawn again when a reply comes; the card the human opened stays open.
  await seen.step("card_after_a_reply", async () => {
    cli("comment", "reply", "c1", "Thanks, looking.");
    await page.waitForFunction(() => document.querySelector('.zc-thread[data-thread="c1"]')?.textContent.includes("Thanks, looking."), null, {
      timeout: 30000,
    });
    const card = page.locator(".zc-text .link-card");
    await card.waitFor({ timeout: 30000 });
    return { title: await card.locator(".link-card-title").textContent() };
  });
  await seen.step("plain", async () => {
    const plain = page.locator('.zc-text a[href="http://localhost:8080/x"]');
    await page.waitForSelector('.zc-text a[href="http://localhost:8080/x"][data-chip="plain"]', { timeout: 30000 });
    return { chip: await plain.evaluate((node) => node.classList.contains("link-chip")) };
  });
} finally {
  await browser.close();
}
seen.print();
