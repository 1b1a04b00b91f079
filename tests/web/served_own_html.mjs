// A page holding HTML of its own around its blocks (a listing's tags around its code, a
// <div> and a <details> around paragraphs, a <span> in a paragraph), at 1400 and 390 px,
// in a browser against a running zenip server: with the pages' script held back the
// server has drawn the page into its HTML, and once the pages have drawn it in its place
// the article shows the very pixels (but for a smoothing's rounding) and text it showed,
// its blocks standing inside the same ones; reloaded at a place inside the <div>, the
// served page stands at that place from its first frame, as the pages put it.
// A page with a picture of another host is drawn by the server while the reader lets
// such pictures load (the setting's default), and left to the pages once they are
// blocked.
// Usage: node served_own_html.mjs <web folder> <server url> <book id> <page> <page with a
//          picture of another host> <screenshots>
import { join } from "node:path";
import { Observations, launch, ready, rpc, rpcOrThrow, until, untilInPage, untilServedCodeColoured } from "./browser.mjs";

const [webFolder, url, book, key, elsewhere, shots] = process.argv.slice(2);
const seen = new Observations();
const script = /\/assets\/index-[^/]*\.js$/;
const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// What the article shows: its text, each block with the block it stands in, and the
// room of its content in the window.
const looks = () => {
  const article = document.querySelector("#view article.page");
  const content = article.querySelector(":scope > .page-content");
  const box = content.getBoundingClientRect();
  return {
    served: article.hasAttribute("data-served"),
    text: content.textContent,
    nesting: [...content.querySelectorAll("[data-block]")].map((block) => {
      const holder = block.parentElement.closest("[data-block]");
      return holder === null || !content.contains(holder) ? block.dataset.block : `${holder.dataset.block} > ${block.dataset.block}`;
    }),
    clip: { x: Math.max(0, box.left), y: Math.max(0, box.top), width: box.width, height: Math.min(box.height, innerHeight - Math.max(0, box.top)) },
  };
};

// How far two screenshots of the same size stand apart: the pixels of which a channel
// differs by more than a smoothing's rounding (a code block's rounded corners are
// smoothed a shade apart from one drawing to the next, a served page's or not).
const pixelsApart = (scratch, before, after) =>
  scratch.evaluate(
    async ([one, two]) => {
      const read = async (data) => {
        const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
        const canvas = new OffscreenCanvas(image.width, image.height);
        const drawing = canvas.getContext("2d");
        drawing.drawImage(image, 0, 0);
        return drawing.getImageData(0, 0, image.width, image.height);
      };
      const [a, b] = [await read(one), await read(two)];
      if (a.width !== b.width || a.height !== b.height) return -1;
      let apart = 0;
      for (let at = 0; at < a.data.length; at += 4) {
        if ([0, 1, 2, 3].some((channel) => Math.abs(a.data[at + channel] - b.data[at + channel]) > 2)) apart += 1;
      }
      return apart;
    },
    [before.toString("base64"), after.toString("base64")],
  );

await untilServedCodeColoured(url, book, key);
const browser = await launch(webFolder);
try {
  for (const width of [1400, 390]) {
    await seen.step(`own_html_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 800 } });
      try {
        const page = await context.newPage();
        let release;
        const released = new Promise((done) => (release = done));
        await page.route(script, async (route) => {
          await released;
          await route.continue();
        });
        // Not "load": a page left to the pages' script waits for the script held back.
        await page.goto(`${url}/d/${book}/p/${key}`, { waitUntil: "commit" });
        await untilInPage(page, () => document.readyState !== "loading", undefined, { what: "the page's HTML read" });
        if (!(await page.evaluate(() => document.querySelector("#view article.page[data-served]") !== null))) return { served: false };
        await untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });
        await page.evaluate(() => document.fonts.ready);
        await twoFrames(page);
        const held = await page.evaluate(looks);
        const before = await page.screenshot({ clip: held.clip, path: join(shots, `served_own_html_held_${width}.png`) });
        release();
        await ready(page, key);
        await untilInPage(page, () => !document.querySelector("#view article.page").hasAttribute("data-served"), undefined, { what: "the pages' drawing of the page" });
        await page.evaluate(() => document.fonts.ready);
        await twoFrames(page);
        const drawn = await page.evaluate(looks);
        const after = await page.screenshot({ clip: drawn.clip, path: join(shots, `served_own_html_${width}.png`) });
        const apart = await pixelsApart(await context.newPage(), before, after);
        return {
          served: held.served,
          drawn: !drawn.served,
          text_kept: drawn.text === held.text ? true : { served: held.text, drawn: drawn.text },
          nesting_kept: JSON.stringify(drawn.nesting) === JSON.stringify(held.nesting) ? true : { served: held.nesting, drawn: drawn.nesting },
          same_pixels: apart === 0 ? true : { apart, served: held.clip, drawn: drawn.clip },
        };
      } finally {
        await context.close();
      }
    });
  }
  // The place left in a block inside the page's own <div>, taken back by the served page
  // before the pages' script has come.
  await seen.step("reload_inside_html", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 700 } });
    try {
      const page = await context.newPage();
      await page.goto(`${url}/d/${book}/p/${key}`);
      await ready(page, key);
      // Well inside the <div>: the place is its block's (the run's first) and the share
      // of it above the top edge.
      const left = await page.evaluate(() => {
        const inner = [...document.querySelectorAll("#view .block-html-run [data-block]")].at(-3);
        const edge = document.querySelector(".top-bar").getBoundingClientRect().bottom;
        window.scrollBy(0, inner.getBoundingClientRect().top - edge + 5);
        return { block: inner.closest(".block-html-run").dataset.block, scroll: Math.round(window.scrollY) };
      });
      let reading;
      await until(
        async () => {
          reading = (await rpc(page, "document.get", { target: book })).reading;
          return reading?.page === key && reading.place?.block === left.block && Math.round(reading.scroll) === left.scroll;
        },
        () => `the place ${JSON.stringify(left)} stored (the server holds ${JSON.stringify(reading)})`,
        { every: 50 },
      );
      let release;
      const released = new Promise((done) => (release = done));
      await page.route(script, async (route) => {
        await released;
        await route.continue();
      });
      await page.reload({ waitUntil: "commit" });
      await untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });
      const served = await page.evaluate(() => ({ served: document.querySelector("#view article.page[data-served]") !== null, scroll: Math.round(window.scrollY) }));
      release();
      return { left: served.served && served.scroll === left.scroll ? true : { left, served } };
    } finally {
      await context.close();
    }
  });
  // Last: the setting stays changed.
  await seen.step("picture_of_another_host", async () => {
    const served = async () => /data-served-page="/.test(await (await fetch(`${url}/d/${book}/p/${elsewhere}`)).text());
    const whereTheyLoad = await served();
    await rpcOrThrow(url, "settings.set", { key: "privacy.external_images", value: "block" });
    return { served_where_they_load: whereTheyLoad, served_where_blocked: await served() };
  });
} finally {
  await browser.close();
}
seen.print();
