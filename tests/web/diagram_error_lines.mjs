// A broken Mermaid diagram with a front matter, at 1400, 900 and 390 px: the red box
// names the line it broke on as `zenip validate` does, counted over the diagram's whole
// text and over the page. Prints what each width showed. Usage:
//   node diagram_error_lines.mjs <web folder> <server url> <book id> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
try {
  for (const width of [1400, 900, 390]) {
    await seen.step(`named_${width}`, async () => {
      const { context, page } = await openAt(browser, `${url}/d/${book}/p/broken`, width);
      try {
        const box = page.locator('.diagram[data-state="error"] .diagram-error');
        await box.waitFor({ timeout: 30000 });
        await box.scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(shots, `diagram-error-line-${width}.png`) });
        return { where: await box.locator(".diagram-error-line").textContent(), line: await box.getAttribute("data-line") };
      } finally {
        await context.close();
      }
    });
  }
} finally {
  await browser.close();
}
seen.print();
