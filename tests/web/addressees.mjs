// Picking the agents a reply goes to, in a browser against a running zenip server, at
// 1400, 900 and 390 px: with two agents in the session the reply box offers both under
// "To", and the reply goes to the one the human ticked; a new conversation's box offers
// them too, and the conversation goes to the one ticked.
// The agents are written into the store while the server is stopped.
// Usage: node addressees.mjs <web folder> <server url> <book id> <zenip program> <zenip home>
import { Observations, editStoreStopped, launch, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, zenip, home] = process.argv.slice(2);
const seen = new Observations();
const env = { ...process.env, ZENIP_HOME: home };
delete env.ZENIP_URL;
await rpc(url, "comment.add", { document: book, body: "Who takes this?", page: "index", author: "user" });
await editStoreStopped({ zenip, env, home, url }, (store) => {
  store.sessions[0].collaborators = [
    { name: "lead", role: "lead", agent: { pane: "w1:p7" }, color: "#CA8A04", joined_at: "2026-12-17T09:00:00Z" },
    { name: "tester", role: "delegate", parent: "lead", agent: { pane: "w1:p8" }, color: "#2563EB", joined_at: "2026-12-17T09:01:00Z" },
  ];
});

const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    await page.goto(`${url}/d/${book}/c/c1`);
    await ready(page, "index");
    const box = ".zc-thread[data-thread='c1'].zc-open .zc-composer";
    await seen.step(`to_${width}`, async () => {
      await page.waitForSelector(`${box} .zc-to:not([hidden])`, { timeout: 30000 });
      const offered = await page.$$eval(`${box} .zc-to-agent`, (nodes) => nodes.map((node) => node.value));
      await page.check(`${box} .zc-to-agent[value="tester"]`);
      await page.fill(`${box} textarea`, `For the tester at ${width}`);
      await page.click(`${box} .zc-send`);
      await page.waitForFunction(
        (text) => Array.from(document.querySelectorAll(".zc-thread[data-thread='c1'] .zc-text")).some((node) => node.textContent === text),
        `For the tester at ${width}`,
        { timeout: 30000 },
      );
      const sent = (await rpc(page, "comment.list", { document: book }))[0].replies.at(-1);
      const shown = await page.$eval(`${box} .zc-to`, (node) => node.getBoundingClientRect().toJSON());
      return { offered, to: sent.to, fits: shown.right <= width + 0.5 };
    });
    // A new conversation is addressed as a reply is: the human ticks the tester.
    await seen.step(`new_to_${width}`, async () => {
      await page.focus(".page-content [data-block] .zc-margin");
      await page.keyboard.press("Enter");
      const box = ".zc-new-thread .zc-composer";
      await page.waitForSelector(`${box} textarea`, { timeout: 30000 });
      const offered = await page.$$eval(`${box} .zc-to:not([hidden]) .zc-to-agent`, (nodes) => nodes.map((node) => node.value));
      if (offered.length === 0) return { offered };
      await page.check(`${box} .zc-to-agent[value="tester"]`);
      const text = `A new one for the tester at ${width}`;
      await page.fill(`${box} textarea`, text);
      await page.click(`${box} .zc-send`);
      await page.waitForFunction(
        (body) => Array.from(document.querySelectorAll(".zc-thread .zc-text")).some((node) => node.textContent === body),
        text,
        { timeout: 30000 },
      );
      const started = (await rpc(page, "comment.list", { document: book })).find((thread) => thread.body === text);
      const shown = await page.$eval(".zc-thread .zc-composer .zc-to, .zc-new-thread .zc-to", (node) => node.getBoundingClientRect().toJSON());
      return { offered, to: started?.to, fits: shown.right <= width + 0.5 };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
