// Links whose preview failed, at 1400, 900 and 390 px, light and dark: each stays a
// plain link in the page's link colour (no pill, no dimming), its text at least 4.5:1
// against what stands behind it, measured from the computed styles, the reason kept for
// the reader who hovers it. A link around inline code is no pill either. Prints what
// each step saw. Usage: node failed_previews.mjs <web folder> <server url> <book id>
//   <screenshot folder>
import { join } from "node:path";
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, shots] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);

// What a link looks like beside the page's good local link, as the reader sees it.
const looks = (page) =>
  page.evaluate(() => {
    const parse = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const over = (top, bottom) => ({
      r: top.r * top.a + bottom.r * (1 - top.a),
      g: top.g * top.a + bottom.g * (1 - top.a),
      b: top.b * top.a + bottom.b * (1 - top.a),
      a: 1,
    });
    // What stands behind a node: the backgrounds of it and its ancestors, nearest on top.
    const behind = (node) => {
      const layers = [];
      for (let at = node; at instanceof Element; at = at.parentElement) {
        const colour = parse(getComputedStyle(at).backgroundColor);
        if (colour.a > 0) layers.push(colour);
      }
      return layers.reverse().reduce((below, layer) => over(layer, below), { r: 255, g: 255, b: 255, a: 1 });
    };
    const opacity = (node) => {
      let product = 1;
      for (let at = node; at instanceof Element; at = at.parentElement) product *= Number(getComputedStyle(at).opacity);
      return product;
    };
    const luminance = ({ r, g, b }) => {
      const channel = (value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const contrast = (text) => {
      const ground = behind(text);
      const colour = parse(getComputedStyle(text).color);
      const seenColour = over({ ...colour, a: colour.a * opacity(text) }, ground);
      const [light, dark] = [luminance(seenColour), luminance(ground)].sort((x, y) => y - x);
      return (light + 0.05) / (dark + 0.05);
    };
    const content = document.querySelector("#page .page-content");
    const good = content.querySelector('a[href$="guide"]');
    const plain = content.querySelector('a[href$="/offline"]');
    const coded = content.querySelector('a[href$="/coded"]');
    const code = coded.querySelector("code");
    const outside = content.querySelector("p > code");
    const pill = (node) => {
      const style = getComputedStyle(node);
      return parse(style.backgroundColor).a > 0 || parseFloat(style.paddingLeft) > 0 || parseFloat(style.paddingRight) > 0;
    };
    return {
      link: {
        contrast_at_least_4_5: contrast(plain) >= 4.5,
        colour_of_the_good_link: getComputedStyle(plain).color === getComputedStyle(good).color && opacity(plain) === opacity(good),
        pill: pill(plain),
        reason_on_hover: plain.title !== "",
      },
      code_link: {
        contrast_at_least_4_5: contrast(code) >= 4.5,
        pill: pill(coded),
        code_as_elsewhere: getComputedStyle(code).backgroundColor === getComputedStyle(outside).backgroundColor,
      },
      // The ratios themselves, for the reader of the test's output.
      ratios: { link: Number(contrast(plain).toFixed(2)), code: Number(contrast(code).toFixed(2)) },
    };
  });

try {
  for (const width of [1400, 900, 390]) {
    const { context, page } = await openAt(browser, `${url}/d/${book}/p/index`, width);
    for (const scheme of ["light", "dark"]) {
      await seen.step(`failed_${width}_${scheme}`, async () => {
        await page.emulateMedia({ colorScheme: scheme });
        await page.waitForFunction(
          (wanted) =>
            document.documentElement.dataset.theme === wanted &&
            document.getAnimations().every((running) => !(running instanceof CSSTransition) || running.playState !== "running"),
          scheme,
        );
        await page.waitForFunction(() => document.querySelectorAll('#page a[data-chip="error"]').length === 2, null, {
          timeout: 30000,
        });
        const { ratios, ...result } = await looks(page);
        seen.seen[`ratios_${width}_${scheme}`] = ratios;
        await page.screenshot({ path: join(shots, `failed_previews-${width}-${scheme}.png`) });
        return result;
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
}
seen.print();
