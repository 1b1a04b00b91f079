// A session's brief, title and close from the pages, in a browser against a running
// zenip server: the brief given on the page stands above the book (Enter saves it, and
// the dialog opened again shows it, at 1400, 900 and 390 px) and on the start
// page's card, the title on the session's tab and the window's title, and closing the
// session (after asking) takes it off the start page.
// Usage: node sessions.mjs <web folder> <server url> <book id>
import { Observations, launch, ready } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

const answer = async (page, step, text) => {
  await page.click(`#session-head [data-step="${step}"]`);
  await page.fill("dialog .step-name", text);
  await page.click("dialog .step-confirm");
};

try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(`${url}/d/${book}`);
  await ready(page, "index");
  await page.waitForSelector("#session-head:not([hidden])", { timeout: 30000 });

  // Enter saves the brief, and nothing else: the dialog does not open again, and the
  // next Brief… opens with the text saved, at each width (a phone's through its menu).
  for (const width of [1400, 900, 390]) {
    await seen.step(`brief_by_enter_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      const brief = `Read the plan first (${width}).`;
      const openBrief = async () => {
        if (!(await page.isVisible('#session-head [data-step="brief"]'))) await page.click(".narrow-menu-button");
        await page.click('#session-head [data-step="brief"]');
        await page.waitForSelector("dialog.session-brief-dialog .step-name", { timeout: 30000 });
      };
      await openBrief();
      await page.fill("dialog .step-name", brief);
      await page.press("dialog .step-name", "Enter");
      await page.waitForFunction((text) => document.querySelector("#session-head .session-brief")?.textContent === text, brief, { timeout: 30000 });
      // The page has drawn twice since: a dialog opened by the Enter would stand by now.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const dialogs = await page.$$eval("dialog[open]", (nodes) => nodes.length);
      await openBrief();
      const field = await page.inputValue("dialog .step-name");
      await page.press("dialog .step-name", "Escape");
      await page.waitForSelector("dialog", { state: "detached", timeout: 30000 });
      if (await page.isVisible(".narrow-menu-button")) {
        if (await page.isVisible('#session-head [data-step="brief"]')) await page.click(".narrow-menu-button");
      }
      return { dialogs, field: field === brief };
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });

  await seen.step("brief_above_the_book", async () => {
    await answer(page, "brief", "Look at the setup page first.");
    await page.waitForFunction(
      () => document.querySelector("#session-head .session-brief")?.textContent === "Look at the setup page first.",
      null,
      { timeout: 30000 },
    );
    const above = await page.evaluate(
      () => document.querySelector("#session-head").compareDocumentPosition(document.querySelector("#page")) & Node.DOCUMENT_POSITION_FOLLOWING,
    );
    return { brief: await page.textContent("#session-head .session-brief"), above: above !== 0 };
  });

  await seen.step("title_on_the_tab", async () => {
    await answer(page, "title", "  Plan  ");
    await page.waitForFunction(() => document.querySelector(".tab-session")?.textContent === "Plan", null, { timeout: 30000 });
    return { tab: await page.textContent(".tab-session"), window: await page.title() };
  });

  // The brief and the session's steps fit the window at 900 and 390 px too.
  await seen.step("narrow_widths", async () => {
    const fits = [];
    for (const width of [900, 390]) {
      await page.setViewportSize({ width, height: 800 });
      fits.push(
        await page.evaluate(() => {
          const head = document.querySelector("#session-head");
          const steps = head.querySelector(".session-steps").getBoundingClientRect();
          return head.scrollWidth <= head.clientWidth && steps.right <= window.innerWidth && head.querySelector(".session-brief").offsetHeight > 0;
        }),
      );
    }
    await page.setViewportSize({ width: 1400, height: 900 });
    return fits;
  });

  await seen.step("brief_on_the_start_page", async () => {
    await page.goto(`${url}/`);
    return page.textContent(".home-session .session-brief", { timeout: 30000 });
  });

  await seen.step("closed_from_the_page", async () => {
    await page.goto(`${url}/d/${book}`);
    await ready(page, "index");
    await page.click('#session-head [data-step="close"]', { timeout: 30000 });
    const asked = await page.textContent("dialog.step-dialog p");
    await page.click("dialog .step-confirm");
    await page.waitForURL(`${url}/`, { timeout: 30000 });
    await page.waitForSelector("#home", { timeout: 30000 });
    return { asked, sessions: await page.$$eval(".home-session", (nodes) => nodes.length) };
  });
} finally {
  await browser.close();
  seen.print();
}
