// Moves while thirty previews wait: a book whose pages hold thirty links to a host that
// accepts and never answers, previews on, the server answering each preview call
// "pending" after a short wait. Once the first page's thirty chips are pending and their
// calls are going, the reader moves to a far page (not fetched ahead): the move's
// `page.get` is sent before any further `link.unfurl`, and while its answer is on its
// way (held back here) no preview is asked at all: those on their way at the click come
// back and are not asked again (the page left drops them), the new page's come after it. Then the reader rests on it: the calls for
// its previews stay few (each link waits for its answer in one call, asked again only
// after a pause), and none is asked for a link of the page left.
// Usage: node preview_order.mjs <web folder> <server url> <book id>
import { Observations, launch, ready, releaseHeld, traceCalls } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// Every call the page sends, in the order the browser sends them, with the link or
// page it is for and the moment it was sent (the browser's own clock, in ms).
const sent = [];
const callOf = (request) => {
  if (!request.url().endsWith("/api/rpc")) return undefined;
  try {
    const { method, params } = JSON.parse(request.postData() ?? "{}");
    return { method, url: params?.url, page: params?.page };
  } catch {
    return undefined;
  }
};

try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  // The move's answer is held in the page while the test looks at what it sends meanwhile.
  await traceCalls(context);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  // Those waiting for a number of preview calls, told as each call leaves.
  const awaiting = [];
  page.on("request", (request) => {
    const call = callOf(request);
    if (call === undefined) return;
    sent.push({ ...call, request });
    for (const waiter of awaiting.splice(0)) waiter();
  });
  const unfurls = (from = 0) => sent.slice(from).filter((call) => call.method === "link.unfurl");
  const unfurlsSent = async (count) => {
    while (unfurls().length < count) await new Promise((told) => awaiting.push(told));
  };

  await seen.step("first_page_pending", async () => {
    await page.goto(`${url}/d/${book}/p/index`);
    await ready(page, "index");
    await page.waitForFunction(() => document.querySelectorAll("#page a[data-chip='pending']").length === 30);
    // The calls for its previews are going: some answered "pending" already.
    await unfurlsSent(3);
    return { pending: 30, asking: unfurls().length >= 3 };
  });

  await seen.step("move_sent_first", async () => {
    const from = sent.length;
    const clicked = await page.evaluate(() => {
      window.zenipHold = "page.get";
      const at = performance.timeOrigin + performance.now();
      document.querySelector('.book-nav a.nav-page[data-page="zfar"]').click();
      return at;
    });
    // While the move's answer is held: the preview calls on their way at the click come
    // back (each answered "pending"), and the page has a few frames to act on them.
    await Promise.all(sent.slice(0, from).map((call) => call.request.response().catch(() => null)));
    // What is tested is that nothing is sent: the page is given two frames to act on
    // those answers, counted in frames, not in time.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const held = sent.slice(from);
    await Promise.all(held.map((call) => call.request.response().catch(() => null)));
    await releaseHeld(page, "page.get");
    await ready(page, "zfar");
    await page.waitForFunction(() => document.querySelectorAll("#page a[data-chip='pending']").length === 30);
    // When each call left (the browser's own record of it).
    const start = (call) => call.request.timing().startTime;
    const move = held.find((call) => call.method === "page.get" && call.page === "zfar");
    const previews = held.filter((call) => call.method === "link.unfurl" && start(call) > clicked);
    return {
      page_get_sent: move !== undefined,
      previews_before_it: move === undefined ? null : previews.filter((call) => start(call) < start(move)).length,
      previews_while_it_is_on_its_way: previews.length,
    };
  });

  await seen.step("far_page_gives_up", async () => {
    const from = sent.length;
    // Each link is asked a few times, then shows that its lookup did not finish.
    await page.waitForFunction(() => document.querySelectorAll("#page a[data-chip='error']").length === 30, null, {
      timeout: 90000,
    });
    const calls = unfurls(from);
    const perLink = new Map();
    for (const call of calls) perLink.set(call.url, (perLink.get(call.url) ?? 0) + 1);
    return {
      for_the_page_left: calls.filter((call) => call.url.includes("/index/")).length,
      at_most_four_for_a_link: Math.max(0, ...perLink.values()) <= 4,
    };
  });
  await context.close();
} finally {
  await browser.close();
}
seen.print();
