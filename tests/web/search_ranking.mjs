// The search box ranks the book read above another open book: reading the first book,
// "turbofish" finds its own exact match (a heading of a page) before the other book's
// page titled "Turbofishing …", whose title only begins with the word. At 1400 and
// 390 px. Usage: node search_ranking.mjs <web folder> <server url> <book id>
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

try {
  for (const width of [1400, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    await seen.step(`turbofish_${width}`, async () => {
      const answered = page.waitForResponse((response) => (response.request().postData() ?? "").includes('"query":"turbofish"'));
      await page.keyboard.press("Control+K");
      await page.waitForSelector(".search-palette:not([hidden]) .search-input");
      await page.fill(".search-input", "turbofish");
      await answered;
      await page.waitForSelector(".search-results .search-hit", { timeout: 30000 });
      const titles = await page.$$eval(".search-results .search-hit[data-kind='page'], .search-results .search-hit[data-kind='section']", (hits) =>
        hits.map((node) => node.querySelector(".search-title").firstChild.textContent.trim()),
      );
      const other = "Turbofishing in the parser";
      return { other_found: titles.includes(other), first_is_this_book: titles.length > 0 && titles[0] !== other, titles };
    });
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
