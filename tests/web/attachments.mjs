// Files dropped on a reply box in a browser against a running zenip server, at 1400,
// 900 and 390 px: a dropped video is attached and sent, and the message shows it as a
// player with its size beside its name.
// Usage: node attachments.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt, rpc } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    const thread = await rpc(page, "comment.add", { document: book, body: `Clip at ${width}`, author: "user", page: "index" });
    const view = `.zc-thread[data-thread="${thread.id}"]`;
    await page.goto(`${url}/d/${book}/c/${thread.id}`);
    await page.waitForSelector(`${view}.zc-open .zc-composer textarea`, { timeout: 30000 });
    await seen.step(`dropped_${width}`, async () => {
      await page.$eval(`${view} .zc-composer textarea`, (field) => {
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(2048)], "clip.webm", { type: "video/webm" }));
        field.dispatchEvent(new DragEvent("dragover", { dataTransfer: files, bubbles: true, cancelable: true }));
        field.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
      });
      await page.waitForSelector(`${view} .zc-composer .zc-upload[data-state="done"]`, { timeout: 30000 });
      await page.fill(`${view} .zc-composer textarea`, "Here it is");
      await page.click(`${view} .zc-composer .zc-send`);
      const item = `${view} .zc-message-attachments li`;
      await page.waitForSelector(`${item} video`, { state: "attached", timeout: 30000 });
      const box = await page.$eval(`${item} video`, (node) => node.getBoundingClientRect().toJSON());
      return {
        name: await page.textContent(`${item} a`),
        size: await page.textContent(`${item} .zc-size`),
        fits: box.right <= width + 0.5,
      };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
