// A long page the server drew in parts, loaded again in the same tab at a place in a
// later part, at 1400, 900 and 390 px, and at the end of its first blocks at 1400 px:
// the part the place lies in and the parts beside it are laid out in the reload's first
// layout, before its first frame is drawn, and every part the first frame lays out
// stands laid out by then; left to the browser, those beside the place's were laid out
// only once that layout had found them near the view, a second layout of the first frame.
// Usage: node served_reload_parts.mjs <web folder> <server url> <book ids, one a width> <page>
import { Observations, launch, placeReported, ready, untilInPage } from "./browser.mjs";

const [webFolder, url, books, key] = process.argv.slice(2);
const seen = new Observations();
const parts = ":is(article.page[data-served], #view article.page) .page-content > :is(.served-first, .served-rest)";

// Notes, as the first frame starts (its animation frame, before its layout) and as the
// second does, which parts of the served page stand laid out, each by its first block.
const watchFirstFrame = (parts) => {
  const look = () =>
    [...document.querySelectorAll(parts)].map((part) => ({
      blocks: [...part.querySelectorAll(":scope > [data-block]")].map((block) => block.dataset.block),
      laid_out: part.querySelector(":scope > [data-block]")?.checkVisibility({ contentVisibilityAuto: true }) ?? false,
    }));
  requestAnimationFrame(() => {
    window.zenipFirstFrameParts = look();
    requestAnimationFrame(() => (window.zenipSecondFrameParts = look()));
  });
};

const shown = (page) => untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });

const browser = await launch(webFolder);
try {
  const steps = [
    [1400, "later"],
    [900, "later"],
    [390, "later"],
    [1400, "first"],
  ];
  for (const [at, [width, where]] of steps.entries()) {
    const book = books.split(",")[at];
    await seen.step(`reload_${where}_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        await context.addInitScript(watchFirstFrame, parts);
        const page = await context.newPage();
        await page.goto(`${url}/d/${book}/p/${key}`);
        await ready(page, key);
        // The first block of the third later part, or the last of the first blocks, at the
        // view's top edge, under the bar.
        const block = await page.evaluate(
          ([parts, where]) => {
            const all = [...document.querySelectorAll(parts)];
            const part = where === "first" ? all.find((each) => each.classList.contains("served-first")) : all.filter((each) => each.classList.contains("served-rest"))[2];
            const blocks = [...(part?.querySelectorAll(":scope > [data-block]") ?? [])];
            const top = where === "first" ? blocks.at(-1) : blocks[0];
            if (top == null) return null;
            part.style.contentVisibility = "visible";
            const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
            scrollTo(0, Math.round(scrollY + top.getBoundingClientRect().top - edge + 2));
            return top.dataset.block;
          },
          [parts, where],
        );
        if (block === null) return { parts: false };
        await placeReported(page, book, key, block);
        await page.reload();
        await shown(page);
        await untilInPage(page, () => window.zenipSecondFrameParts !== undefined, undefined, { what: "the second frame" });
        const [first, second] = await page.evaluate(() => [window.zenipFirstFrameParts, window.zenipSecondFrameParts]);
        const placed = first.findIndex((part) => part.blocks.includes(block));
        return {
          place_in_a_part: where === "first" ? placed === 0 : placed > 0,
          laid_out_at_the_place: first[placed]?.laid_out === true,
          laid_out_beside_it: [placed - 1, placed + 1].every((near) => near < 0 || near >= first.length || first[near].laid_out),
          none_laid_out_after_the_first_layout: second.every((part, at) => !part.laid_out || first[at]?.laid_out === true),
        };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
