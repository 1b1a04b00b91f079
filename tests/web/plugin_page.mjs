// What the browser scripts of a plugin's book share: its pages "at-<width>", each drawn
// at its width, and the conversations the book holds.
import { ready, rpc } from "./browser.mjs";

// Opens the page "at-<width>" of the book in a context of that width (800 px high unless
// told), once it is ready.
// The first page opened trusts the plugins of the book's folder and is loaded again, as
// the human does after trusting it; the pages after it draw the plugin at once.
export const pluginPages = (browser, url, book, bookFolder) => {
  let trusted = false;
  return async (width, height = 800) => {
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    const key = `at-${width}`;
    await page.goto(`${url}/d/${book}/p/${key}`);
    await ready(page, key);
    if (!trusted) {
      await rpc(page, "plugins.trust", { folder: bookFolder });
      trusted = true;
      await page.reload();
      await ready(page, key);
    }
    return { context, page, key };
  };
};

// The conversations of the book, as comment.list answers them.
export const threadsOf = async (page, book) => {
  const answer = await rpc(page, "comment.list", { document: book });
  return Array.isArray(answer) ? answer : (answer.comments ?? answer.threads ?? []);
};
