// A long page the server drew in parts, loaded again in the same tab at a place in a
// later part, at 1400, 900 and 390 px: the part the place lies in and the parts beside
// it are laid out in the reload's first layout, before its first frame is drawn; left
// to the browser, those beside it were laid out only once that layout had found them
// near the view, a second layout of the first frame.
// Usage: node served_reload_parts.mjs <web folder> <server url> <book ids, one a width> <page>
import { Observations, launch, placeReported, ready, untilInPage } from "./browser.mjs";

const [webFolder, url, books, key] = process.argv.slice(2);
const seen = new Observations();
const parts = ":is(article.page[data-served], #view article.page) .page-content > :is(.served-first, .served-rest)";

// Notes, as the first frame starts (its animation frame, before its layout), which parts
// of the served page stand laid out, each by its first block.
const watchFirstFrame = (parts) => {
  requestAnimationFrame(() => {
    window.zenipFirstFrameParts = [...document.querySelectorAll(parts)].map((part) => ({
      blocks: [...part.querySelectorAll(":scope > [data-block]")].map((block) => block.dataset.block),
      laid_out: part.querySelector(":scope > [data-block]")?.checkVisibility({ contentVisibilityAuto: true }) ?? false,
    }));
  });
};

const shown = (page) => untilInPage(page, () => performance.getEntriesByName("zenip-served-shown").length > 0, undefined, { what: "the served page shown" });

const browser = await launch(webFolder);
try {
  for (const [at, width] of [1400, 900, 390].entries()) {
    const book = books.split(",")[at];
    await seen.step(`reload_${width}`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 900 } });
      try {
        await context.addInitScript(watchFirstFrame, parts);
        const page = await context.newPage();
        await page.goto(`${url}/d/${book}/p/${key}`);
        await ready(page, key);
        // The first block of the third later part at the view's top edge, under the bar.
        const block = await page.evaluate((parts) => {
          const later = [...document.querySelectorAll(parts)].filter((part) => part.classList.contains("served-rest"));
          const first = later[2]?.querySelector(":scope > [data-block]");
          if (first == null) return null;
          later[2].style.contentVisibility = "visible";
          const edge = Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
          scrollTo(0, Math.round(scrollY + first.getBoundingClientRect().top - edge + 2));
          return first.dataset.block;
        }, parts);
        if (block === null) return { later_parts: false };
        await placeReported(page, book, key, block);
        await page.reload();
        await shown(page);
        const first = await page.evaluate(() => window.zenipFirstFrameParts ?? []);
        const placed = first.findIndex((part) => part.blocks.includes(block));
        return {
          place_in_a_part: placed > 0,
          laid_out_at_the_place: first[placed]?.laid_out === true,
          laid_out_beside_it: [placed - 1, placed + 1].every((near) => near < 0 || near >= first.length || first[near].laid_out),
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
