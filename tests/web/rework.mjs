// The human edits a diagram (a page's Mermaid diagram) and a picture (an SVG file a page
// shows) by hand and asks the agent to rework each, with words of their own, at
// 1400x900, 1280x720, 900 and 390 px. The editor's text, the field for the words and
// the button are each the element at their centre (nothing covers them); the pages send
// diagram.save, then diagram.rework with the save's document, page and diagram and the
// words as its note; and the book holds a conversation that opens with those words.
// Usage: node rework.mjs <web folder> <server url> <book id> <screenshots>
import { join } from "node:path";
import { Observations, launch, openAt, rpc, traceCalls, until } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();

// Whether the element `selector` is the one found at its own centre.
const uncovered = (page, selector) =>
  page.$eval(selector, (node) => {
    const box = node.getBoundingClientRect();
    const found = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return found === node || node.contains(found);
  });

const edits = {
  diagram: { key: "plan", text: (width) => `graph TD\n  x --> y${width}\n` },
  picture: {
    key: "pictures",
    text: (width) => `<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40" viewBox="0 0 120 40"><rect id="at-${width}" width="120" height="40" fill="#a47"/></svg>\n`,
  },
};

const browser = await launch(webFolder);
try {
  for (const [width, height] of [[1400, 900], [1280, 720], [900, 900], [390, 844]]) {
    for (const [kind, edit] of Object.entries(edits)) {
      await seen.step(`${kind}_${width}`, async () => {
        const { context, page } = await openAt(browser, `${url}/d/${book}/p/${edit.key}`, width, { height });
        try {
          await traceCalls(context);
          await page.reload();
          await page.waitForSelector(`#page[data-state="ready"][data-page="${edit.key}"] .diagram-edit`);
          const parts = [];
          await page.locator("#page .diagram-edit").scrollIntoViewIfNeeded();
          parts.push(await uncovered(page, "#page .diagram-edit"));
          await page.click("#page .diagram-edit");
          await page.waitForSelector(".diagram-editor-text");
          const note = `Tidy the ${kind} at ${width}`;
          parts.push(await uncovered(page, ".diagram-editor-text"));
          await page.fill(".diagram-editor-text", edit.text(width));
          parts.push(await uncovered(page, ".diagram-rework-note"));
          await page.fill(".diagram-rework-note", note);
          parts.push(await uncovered(page, ".diagram-rework"));
          await page.screenshot({ path: join(shots, `rework-${kind}-${width}.png`) });
          await page.click(".diagram-rework");
          await page.waitForFunction(() => document.querySelector(".diagram-editor-message")?.dataset.state === "asked");
          const calls = (await page.evaluate(() => window.zenipCalls)).filter((call) => call.method.startsWith("diagram."));
          const save = calls.find((call) => call.method === "diagram.save");
          const rework = calls.find((call) => call.method === "diagram.rework");
          const target = ({ document, page: shown, diagram }) => JSON.stringify({ document, page: shown, diagram });
          const asked = await until(async () => {
            const answer = await rpc(page, "comment.list", { document: book });
            const threads = Array.isArray(answer) ? answer : (answer.comments ?? answer.threads ?? []);
            return threads.some((thread) => String(thread.body).startsWith(`Rework: ${note}\n\n`));
          }, `the conversation asking to rework the ${kind}`);
          return {
            hit: parts.every((part) => part === true) ? true : parts,
            calls: calls.map((call) => call.method),
            same_target: save !== undefined && rework !== undefined && target(save.params) === target(rework.params) && rework.params.page === edit.key,
            note: rework?.params.note ?? null,
            asked,
          };
        } finally {
          await context.close();
        }
      });
    }
  }
} finally {
  await browser.close();
}
seen.print();
