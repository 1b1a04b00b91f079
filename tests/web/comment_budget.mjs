// Measures opening a page with 50 conversation marks on the 1,000-page benchmark book
// that holds 1,000 open conversations, against a running zenip server, and prints the
// figures. The conversations are started over the server's own method endpoint.
// Usage:
//   node comment_budget.mjs <web folder> <server url> <book id>
import { Observations, launch, ready, rpcOrThrow } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const rpc = (method, params) => rpcOrThrow(url, method, params);

const busyPage = "page-0500";
const markedPages = 20;

// Places of a page: words of its blocks, else whole blocks, over and over.
async function placesOf(page, count) {
  const view = await rpc("page.get", { document: book, page });
  const blocks = view.blocks.filter((block) => block.diagram === undefined && block.text.trim() !== "");
  const places = [];
  for (let n = 0; places.length < count; n += 1) {
    const block = blocks[n % blocks.length];
    const words = block.text.split(/\s+/).filter((word) => word.length > 3);
    const word = words[Math.floor(n / blocks.length) % Math.max(words.length, 1)];
    places.push(word === undefined ? { type: "block", block: block.key } : { type: "block", block: block.key, quote: word });
  }
  return places;
}

await seen.step("conversations", async () => {
  const jobs = [];
  for (const anchor of await placesOf(busyPage, 50)) {
    jobs.push({ page: busyPage, anchor });
  }
  // The other 950 spread over other pages, some of them with marks of their own.
  for (let n = 0; jobs.length < 1000; n += 1) {
    const page = `page-${String((n % markedPages) * 37 + 10).padStart(4, "0")}`;
    jobs.push({ page, anchor: { type: "document" } });
  }
  let made = 0;
  for (let at = 0; at < jobs.length; at += 25) {
    const batch = jobs.slice(at, at + 25).map(({ page, anchor }) =>
      rpc("comment.add", { document: book, body: `A question ${made}`, author: "user", page, anchor }).then(() => (made += 1)),
    );
    await Promise.all(batch);
  }
  return made;
});

const browser = await launch(webFolder);
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const markedAt = (key) =>
    page.evaluate((wanted) => {
      const marks = performance.getEntriesByName("zenip-marks-shown").filter((mark) => mark.detail === wanted);
      return marks.length === 0 ? null : marks[marks.length - 1].startTime;
    }, key);
  await page.goto(`${url}/d/${book}/p/page-0499`);
  await ready(page, "page-0499");
  await page.waitForSelector('.book-nav a.nav-page[data-page="page-0999"]', { timeout: 30000 });

  // From the click on the next page's link to its marks standing in the page, five
  // times there and back; the budget holds for the median.
  const open = async (key) => {
    const start = await page.evaluate((target) => {
      const now = performance.now();
      document.querySelector(`.book-nav a.nav-page[data-page="${target}"]`).click();
      return now;
    }, key);
    await ready(page, key);
    await page.waitForFunction((wanted) => performance.getEntriesByName("zenip-marks-shown").some((m) => m.detail === wanted), key);
    const at = await markedAt(key);
    await page.evaluate(() => performance.clearMarks("zenip-marks-shown"));
    return Math.round(at - start);
  };
  await seen.step("open_busy_page_ms", async () => {
    const times = [];
    for (let n = 0; n < 5; n += 1) {
      times.push(await open(busyPage));
      await open("page-0499");
    }
    const sorted = [...times].sort((a, b) => a - b);
    return { median: sorted[2], slowest: sorted[4], all: times };
  });
  await open(busyPage);
  await seen.step("marks", () => page.$$eval("[data-number]", (nodes) => new Set(nodes.map((n) => n.dataset.number)).size));
} finally {
  await browser.close();
}
seen.print();
