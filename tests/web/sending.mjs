// The session's and a conversation's switches in a browser against a running zenip
// server with the stand-in herdr, at 1400, 900 and 390 px: with "Send at once" off the
// human's new conversation stays with them ("Your message waits for Send", nothing in
// the agent's pane) until they press Send; "Agents may resolve" for the session and
// "Agent may resolve" for one conversation change what the server keeps. Send hands
// the conversations back to the agent as one prompt, the waiting message in it.
// Usage: node sending.mjs <web folder> <server url> <book id> <agent's pane file>
import { readFileSync } from "node:fs";
import { Observations, launch, openAt, rpc, until } from "./browser.mjs";

const [webFolder, url, book, paneFile] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
const pane = () => readFileSync(paneFile, "utf8");
const session = (page) => rpc(page, "session.get", { target: "fixture" });
const waitFor = (check, what) => until(check, what, { every: 50 });

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    const text = `Hold this until I say, at ${width}`;

    await seen.step(`held_${width}`, async () => {
      await page.evaluate(() => window.zenipMenu("new-conversation"));
      await page.waitForSelector(".zc-session-switches:not([hidden]) .zc-auto-send", { timeout: 30000 });
      const before = await page.isChecked(".zc-auto-send");
      await page.click(".zc-auto-send");
      await waitFor(async () => (await session(page)).auto_send === false, "auto_send off");
      await page.fill(".zc-new-thread textarea", text);
      await page.click(".zc-new-thread .zc-send");
      const view = ".zc-thread.zc-open";
      await page.waitForFunction(
        (view) => document.querySelector(`${view} .zc-status-line`)?.textContent === "Your message waits for Send",
        view,
        { timeout: 30000 },
      );
      const box = await page.$eval(".zc-session-switches", (node) => node.getBoundingClientRect().toJSON());
      return {
        before,
        in_pane: pane().includes(text),
        send_shown: await page.isVisible(".zc-send-all"),
        fits: box.left >= 0 && box.right <= width + 0.5,
      };
    });

    await seen.step(`sent_${width}`, async () => {
      const handedBack = () => pane().split("handed back with").length - 1;
      const before = handedBack();
      await page.click(".zc-send-all");
      await waitFor(async () => handedBack() > before, "the hand back in the agent's pane");
      await page.waitForFunction(
        () => document.querySelector(".zc-thread.zc-open .zc-status-line")?.textContent !== "Your message waits for Send",
        null,
        { timeout: 30000 },
      );
      // The hand back carries the message that waited, in the same prompt.
      const handBack = pane().split("\n---\n").findLast((prompt) => prompt.includes("handed back with"));
      const carried = handBack?.includes(text) ?? false;
      await page.click(".zc-auto-send");
      await waitFor(async () => (await session(page)).auto_send === true, "auto_send on");
      await page.waitForSelector(".zc-send-all", { state: "detached", timeout: 30000 });
      return { handed_back: true, carried, send_gone: true };
    });

    // A new conversation takes the session's "Agents may resolve" as it stood.
    await seen.step(`resolve_switches_${width}`, async () => {
      const box = ".zc-thread.zc-open .zc-thread-auto-resolve";
      const thread = await page.getAttribute(".zc-thread.zc-open", "data-thread");
      const started = await page.isChecked(box);
      await page.click(box);
      await waitFor(
        async () => {
          const stored = (await rpc(page, "comment.list", { document: book })).find((t) => t.id === thread);
          return stored !== undefined && (stored.auto_resolve === true) === !started;
        },
        "the conversation's auto_resolve",
      );
      const was = (await session(page)).auto_resolve;
      await page.click(".zc-auto-resolve");
      await waitFor(async () => (await session(page)).auto_resolve === !was, "the session's auto_resolve");
      return { started, now: await page.isChecked(box), session_was: was, session_shown: await page.isChecked(".zc-auto-resolve") };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
