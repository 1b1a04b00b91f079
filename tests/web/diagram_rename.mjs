// Renaming nodes on a drawn Mermaid diagram, in a browser against a running zenip
// server, at 1400, 900 and 390 px: "Rename a node", a click on the node, a new name and
// Enter write the diagram's source through the server's save. A node named by its key
// is renamed wherever the source names it and the conversation on it follows; a node
// with a label of its own takes the new label and keeps its key.
// Usage: node diagram_rename.mjs <web folder> <server url> <book id> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Observations, launch, openAt, ready, rpc } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
mkdirSync(shots, { recursive: true });
const pageId = "reference/diagrams";

const diagramOf = async (page, id = pageId) => (await rpc(page, "page.get", { document: book, page: id })).diagrams.find((d) => d.format === "mermaid");

try {
  const setup = await (await browser.newContext()).newPage();
  await setup.goto(`${url}/d/${book}/p/${pageId}`);
  await ready(setup, pageId);
  const first = await diagramOf(setup);
  await rpc(setup, "comment.add", { document: book, body: "Is this the end?", author: "user", page: pageId, diagram: first.id, anchor: { type: "node", key: "Stop" } });
  const classes = await diagramOf(setup, "classes");
  await rpc(setup, "comment.add", { document: book, body: "Who keeps orders?", author: "user", page: "classes", diagram: classes.id, anchor: { type: "node", key: "Order" } });
  await setup.context().close();

  let key = "Stop";
  let className = "Order";
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/${pageId}`, width);
    const diagram = await diagramOf(page);
    let holder = `article.page [data-block="${diagram.block}"]`;
    const rename = async (nodeKey, name) => {
      await page.click(`${holder} .diagram-rename`);
      const node = await page.waitForSelector(`${holder} .diagram svg g.node[data-id="${nodeKey}"]`, { timeout: 30000 });
      await node.scrollIntoViewIfNeeded();
      const box = await node.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      const field = await page.waitForSelector(`${holder} .diagram-rename-field[data-node="${nodeKey}"]`, { timeout: 30000 });
      const drawn = await field.inputValue();
      await field.fill(name);
      await field.press("Enter");
      await page.waitForSelector(`${holder} .diagram-rename-field`, { state: "detached", timeout: 30000 });
      return drawn;
    };
    // A node named by its key: renamed in the source, the conversation follows it.
    await seen.step(`key_${width}`, async () => {
      const name = `Halt${width}`;
      const drawn = await rename(key, name);
      await page.waitForSelector(`${holder} .diagram svg g.node[data-id="${name}"]`, { state: "attached", timeout: 30000 });
      const composer = await page.$(".zc-new .zc-composer");
      const source = (await diagramOf(page)).source;
      const thread = (await rpc(page, "comment.list", { document: book })).find((c) => c.id === "c1");
      key = name;
      return { drawn, source: source.includes(`--> ${name}`) && !source.includes("Stop"), follows: thread.refs[0].anchor.key === name, composer: composer !== null };
    });
    // A node with a label of its own: the label changes, the key stays.
    await seen.step(`label_${width}`, async () => {
      const label = `Begin ${width}`;
      await rename("Start", label);
      await page.waitForFunction(
        ([holder, label]) => Array.from(document.querySelectorAll(`${holder} .diagram svg g.node`)).some((n) => n.textContent.includes(label)),
        [holder, label],
        { timeout: 30000 },
      );
      await page.screenshot({ path: join(shots, `diagram-rename-${width}.png`) });
      return (await diagramOf(page)).source.includes(`Start["${label}"]`);
    });
    // A save that fails (the connection lost) keeps the edit: Enter again sends it, with
    // its rename once, and the conversation follows.
    await seen.step(`retry_${width}`, async () => {
      const name = `Rest${width}`;
      const sent = [];
      const onRequest = (request) => {
        const body = request.url().endsWith("/api/rpc") ? request.postDataJSON() : undefined;
        if (body?.method === "diagram.save") sent.push(body.params.renamed);
      };
      page.on("request", onRequest);
      let refused = false;
      await page.route("**/api/rpc", async (route) => {
        if (!refused && route.request().postDataJSON()?.method === "diagram.save") {
          refused = true;
          await route.abort("connectionfailed");
          return;
        }
        await route.fallback();
      });
      await page.click(`${holder} .diagram-rename`);
      const node = page.locator(`${holder} .diagram svg g.node[data-id="${key}"]`);
      await node.scrollIntoViewIfNeeded({ timeout: 30000 });
      const box = await node.boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      const field = page.locator(`${holder} .diagram-rename-field`);
      await field.fill(name);
      await field.press("Enter");
      await page.waitForFunction(
        (holder) => {
          const text = document.querySelector(`${holder} .diagram-rename-status`)?.textContent ?? "";
          return text !== "" && text !== "Click a node to rename it";
        },
        holder,
        { timeout: 30000 },
      );
      await page.screenshot({ path: join(shots, `diagram-rename-field-${width}.png`) });
      await field.press("Enter");
      await field.waitFor({ state: "detached", timeout: 30000 });
      await page.waitForSelector(`${holder} .diagram svg g.node[data-id="${name}"]`, { state: "attached", timeout: 30000 });
      await page.unroute("**/api/rpc");
      page.off("request", onRequest);
      const thread = (await rpc(page, "comment.list", { document: book })).find((c) => c.id === "c1");
      const renamed = sent.map((list) => list.map((entry) => `${entry.from}>${entry.to}`));
      key = name;
      return { renamed, follows: thread.refs[0].anchor.key === name };
    });
    // A class of a class diagram: its name is its key, renamed in every line that names
    // it, the member after the colon left as it was; the conversation on it follows.
    await seen.step(`class_${width}`, async () => {
      await page.goto(`${url}/d/${book}/p/classes`);
      await ready(page, "classes");
      holder = `article.page [data-block="${(await diagramOf(page, "classes")).block}"]`;
      const name = `Purchase${width}`;
      const drawn = await rename(className, name);
      await page.waitForSelector(`${holder} .diagram svg g.node[data-id="${name}"]`, { state: "attached", timeout: 30000 });
      const source = (await diagramOf(page, "classes")).source;
      const thread = (await rpc(page, "comment.list", { document: book })).find((c) => c.body === "Who keeps orders?");
      className = name;
      return { drawn, source, follows: thread.refs[0].anchor.key === name };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
