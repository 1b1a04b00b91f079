// The parts of an SVG picture at 1400, 900 and 390 px, on a page and opened on its own:
// the human clicks a part named by "data-zenip-part" or by its "id", or reaches a free
// text by the keyboard, and starts a conversation on it; an agent's conversation on a
// part (`zenip comment add … --node`) is marked on it and lit once opened from the
// panel; the picture on its own offers a conversation on the whole of it; nothing of
// the picture's own runs or loads. Prints what each width saw. Usage:
//   node picture_parts.mjs <web folder> <server url> <book id> <zenip binary> <home> <outside server> <screenshot folder> <own 1400> <own 900> <own 390>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, commandLine, launch, ready, screenshotBothThemes, until } from "./browser.mjs";

const [webFolder, url, book, zenip, home, outside, shots, ...owns] = process.argv.slice(2);
const seen = new Observations();
mkdirSync(shots, { recursive: true });

const cli = commandLine(zenip, home);
const threadsOf = (document) => cli("comment", "list", "--document", document, "--include-resolved");
const threadWith = (document, body) => threadsOf(document).find((thread) => thread.body === body);

const field = ".zc-new-thread textarea";
const heading = ".zc-new-thread h3";

// The parts that take a click and the keyboard, in the picture's order.
const choosable = (page, picture) =>
  page.$$eval(`${picture} .zc-choosable`, (nodes) => nodes.map((node) => `${node.localName} ${node.getAttribute("tabindex")} ${node.getAttribute("aria-label")}`));

// Below 860 px the conversations are a sheet over the page: the human closes it to reach the picture.
async function uncover(page, width) {
  if (width < 860 && (await page.$(".zc-panel:not([hidden])")) !== null) await page.click(".zc-close");
}

// Writes and starts the new conversation; answers it once its number stands on its part.
async function start(page, document, picture, body) {
  await page.fill(field, body);
  await page.click('button:text("Start the conversation")');
  const thread = await waitForThread(document, body);
  await page.waitForSelector(`${picture} .zc-node-number[data-thread="${thread.id}"]`, { state: "attached" });
  return thread;
}

const waitForThread = (document, body) => until(() => threadWith(document, body), `the conversation “${body}”`, { every: 100 });

// Whether the part carries the thread as one of its conversations.
const carries = (page, part, thread) =>
  page.$eval(part, (node, id) => (node.getAttribute("data-threads") ?? "").split(" ").includes(id) && node.classList.contains("zc-marked"), thread);

// Notes, inside the picture, every part that is lit, by its name.
const watchLights = (page) =>
  page.evaluate(() => {
    window.litParts = [];
    const root = document.querySelector(".diagram[data-format='svg'] .diagram-picture").shadowRoot;
    new MutationObserver((records) => {
      for (const record of records) {
        const node = record.target;
        if (node.hasAttribute("data-lit")) window.litParts.push(node.getAttribute("data-zenip-part") ?? node.id);
      }
    }).observe(root, { attributes: true, attributeFilter: ["data-lit"], subtree: true });
  });

// An agent's conversation on a part: marked on it, and lit in view once the human opens it in the panel.
async function agentsPart(page, width, document, picture, part, name, place) {
  const body = `Is ${name} right at ${width}?`;
  cli("comment", "add", document, body, ...place, "--node", name);
  const thread = await waitForThread(document, body);
  await page.waitForSelector(`${picture} .zc-node-number[data-thread="${thread.id}"]`, { state: "attached" });
  const marked = await carries(page, part, thread.id);
  await watchLights(page);
  if ((await page.$(".zc-panel:not([hidden])")) === null) await page.click(".zc-toggle");
  await page.click(`.zc-thread[data-thread="${thread.id}"] .zc-heading`);
  await page.waitForFunction((wanted) => window.litParts.includes(wanted), name);
  const in_view = await page.$eval(part, (node) => {
    const box = node.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight;
  });
  return { marked, lit: true, in_view };
}

// Nothing of the picture's own ran or stands in it, and a request made after it stood is
// answered: one of the picture's would have reached the outside server before it.
const inert = (page, picture, probe) =>
  page.evaluate(
    async ({ picture, probe }) => {
      await new Promise((done) => {
        const image = new Image();
        image.onload = image.onerror = done;
        image.src = probe;
      });
      const root = document.querySelector(picture).shadowRoot;
      const all = [...root.querySelectorAll("*")];
      const paragraph = document.querySelector(".page-content p") ?? document.querySelector(".diagram-screen h1");
      return {
        ran: ["ranScript", "ranOnload", "ranClick"].filter((name) => window[name] !== undefined),
        scripts: root.querySelectorAll("script").length,
        handlers: all.filter((node) => [...node.attributes].some((attribute) => attribute.name.startsWith("on"))).length,
        outside: all.filter((node) => [...node.attributes].some((attribute) => attribute.value.includes("127.0.0.1"))).length,
        styles_kept_inside:
          getComputedStyle(paragraph).outlineColor !== "rgb(1, 2, 3)" && getComputedStyle(root.querySelector("#busy")).fill === "rgb(221, 232, 255)",
      };
    },
    { picture, probe },
  );

const browser = await launch(webFolder);
try {
  for (const [at, width] of [1400, 900, 390].entries()) {
    const context = await browser.newContext({ viewport: { width, height: 800 } });
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    const key = `at-${width}`;
    const picture = '.diagram[data-format="svg"][data-state="drawn"] .diagram-picture';
    await page.goto(`${url}/d/${book}/p/${key}`);
    await ready(page, key);
    await page.waitForSelector(`${picture} [data-zenip-part="idle"].zc-choosable`);

    await seen.step(`page_parts_${width}`, () => choosable(page, picture));

    await seen.step(`page_id_part_${width}`, async () => {
      await page.click(`${picture} #busy`);
      const shown = await page.textContent(heading);
      const thread = await start(page, book, picture, `Busy on the page at ${width}`);
      const [ref] = thread.refs;
      return { heading: shown, anchor: ref.anchor, page: ref.page, diagram: ref.diagram, marked: await carries(page, `${picture} #busy`, thread.id) };
    });

    await seen.step(`page_text_part_by_keyboard_${width}`, async () => {
      await uncover(page, width);
      await page.focus(`${picture} #busy`);
      await page.keyboard.press("Tab");
      const reached = await page.evaluate(() => {
        let active = document.activeElement;
        while (active?.shadowRoot?.activeElement) active = active.shadowRoot.activeElement;
        return active?.getAttribute("aria-label");
      });
      await page.keyboard.press("Enter");
      const shown = await page.textContent(heading);
      await page.waitForFunction(() => document.activeElement?.matches(".zc-new-thread textarea"));
      await page.keyboard.type(`Done on the page at ${width}`);
      await page.keyboard.press("Control+Enter");
      const thread = await waitForThread(book, `Done on the page at ${width}`);
      await page.waitForSelector(`${picture} .zc-node-number[data-thread="${thread.id}"]`, { state: "attached" });
      const text = `${picture} text[aria-label="Comment on part Done"]`;
      return { reached, heading: shown, anchor: thread.refs[0].anchor, marked: await carries(page, text, thread.id) };
    });

    await seen.step(`page_agent_part_${width}`, () =>
      agentsPart(page, width, book, picture, `${picture} [data-zenip-part="idle"]`, "idle", ["--page", key, "--diagram", "states.svg"]),
    );
    await seen.step(`page_inert_${width}`, () => inert(page, picture, `${outside}/after-page-${width}`));
    await uncover(page, width);
    await screenshotBothThemes(page, join(shots, `picture_parts-page-${width}`));
    await context.close();

    const own = owns[at];
    const ownContext = await browser.newContext({ viewport: { width, height: 800 } });
    const screen = await ownContext.newPage();
    screen.setDefaultTimeout(30000);
    const drawn = `.diagram-screen ${picture}`;
    await screen.goto(`${url}/d/${own}`);
    await screen.waitForSelector(`${drawn} [data-zenip-part="idle"].zc-choosable`);

    await seen.step(`own_whole_${width}`, async () => {
      const button = await screen.textContent(".diagram-screen .diagram-comment");
      await screen.click(".diagram-screen .diagram-comment");
      const shown = await screen.textContent(heading);
      await screen.fill(field, `The whole picture at ${width}`);
      await screen.click('button:text("Start the conversation")');
      const thread = await waitForThread(own, `The whole picture at ${width}`);
      await screen.waitForSelector(`.zc-thread[data-thread="${thread.id}"]`);
      return { button, heading: shown, context: thread.context, refs: (thread.refs ?? []).length };
    });

    await seen.step(`own_parts_${width}`, () => choosable(screen, drawn));

    await seen.step(`own_group_part_${width}`, async () => {
      await uncover(screen, width);
      await screen.click(`${drawn} [data-zenip-part="idle"] text`);
      const shown = await screen.textContent(heading);
      const thread = await start(screen, own, drawn, `Idle on its own at ${width}`);
      const [ref] = thread.refs;
      return {
        heading: shown,
        anchor: ref.anchor,
        page: ref.page != null,
        diagram: ref.diagram != null,
        marked: await carries(screen, `${drawn} [data-zenip-part="idle"]`, thread.id),
      };
    });

    await seen.step(`own_agent_part_${width}`, () => agentsPart(screen, width, own, drawn, `${drawn} #busy`, "busy", []));
    await seen.step(`own_inert_${width}`, () => inert(screen, ".diagram-screen .diagram-picture", `${outside}/after-own-${width}`));
    await uncover(screen, width);
    await screenshotBothThemes(screen, join(shots, `picture_parts-own-${width}`));
    await ownContext.close();
  }
} finally {
  await browser.close();
}
seen.print();
