// The reading settings as a reader meets them: pictures of another host blocked (that
// host counts what it is asked: nothing) and, with `ask`, loaded on a click; glossary
// terms underlined on another page with their definition on hover at 1400, 900 and
// 390 px in light and dark, plain with the setting off; each page face, size and width;
// the theme switch of the top bar. Prints what each step saw. Usage:
//   node reading_marks.mjs <web folder> <server url> <book id> <picture server url> <screenshot folder>
import { join } from "node:path";
import { Observations, launch, ready, rpc, until } from "./browser.mjs";

const [webFolder, url, book, far, shots] = process.argv.slice(2);
const seen = new Observations();
const asked = async () => Number(await (await fetch(`${far}/count`)).text());

// Changes a setting and waits until the page shows the change.
async function setting(page, key, value, shown) {
  await rpc(page, "settings.set", { key, value });
  await page.waitForFunction(shown, null, { timeout: 30000 });
}

const browser = await launch(webFolder);
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, colorScheme: "light" });
  const page = await context.newPage();
  const fontsFrom = new Set();
  page.on("request", (request) => {
    if (request.resourceType() === "font") fontsFrom.add(request.url().startsWith(`${url}/assets/`) ? "own" : request.url());
  });

  await page.goto(`${url}/d/${book}/p/pictures`);
  await ready(page, "pictures");
  await seen.step("blocked", async () => {
    await page.waitForFunction(() => [...document.querySelectorAll("#page img")].some((image) => image.complete && image.naturalWidth > 0), null, { timeout: 30000 });
    return {
      placeholders: await page.$$eval("#page .picture-placeholder", (nodes) => nodes.map((node) => node.dataset.picture)),
      near_loaded: await page.$eval('#page img[alt="near"]', (image) => image.naturalWidth > 0),
      asked: await asked(),
      far_images: await page.$$eval("#page img", (images, host) => images.filter((image) => image.src.startsWith(host) || image.srcset.includes(host)).length, far),
    };
  });
  await seen.step("ask", async () => {
    await setting(page, "privacy.external_images", "ask", () => document.querySelectorAll('#page .picture-placeholder[data-picture="ask"]').length === 3);
    const placeholders = await page.$$eval("#page .picture-placeholder", (nodes) => nodes.map((node) => node.dataset.picture));
    const before = await asked();
    await page.click('#page .picture-placeholder[data-picture="ask"] >> nth=0');
    await page.waitForFunction(() => document.querySelector('#page img[alt="far away"]')?.naturalWidth > 0, null, { timeout: 30000 });
    return { placeholders, asked_before: before, loaded: true, asked_after_click: (await asked()) >= 1 };
  });

  await page.goto(`${url}/d/${book}/p/index`);
  await ready(page, "index");
  await seen.step("glossary_marks", async () => {
    await page.waitForSelector("#page .glossary-mark", { timeout: 30000 });
    const marked = await page.$$eval("#page .glossary-mark", (nodes) => nodes.map((node) => node.textContent));
    const inCodeOrLinks = await page.$$eval("#page code .glossary-mark, #page a .glossary-mark", (nodes) => nodes.length);
    await page.click('a[href$="/p/glossary"]');
    await ready(page, "glossary");
    const onGlossary = await page.$$eval("#page .glossary-mark", (nodes) => nodes.length);
    await page.goBack();
    await ready(page, "index");
    await page.waitForSelector("#page .glossary-mark", { timeout: 30000 });
    return { marked, in_code_or_links: inCodeOrLinks, on_the_glossary_page: onGlossary };
  });
  for (const width of [1400, 900, 390]) {
    for (const scheme of ["light", "dark"]) {
      await seen.step(`definition_${width}_${scheme}`, async () => {
        // A change of theme draws the page again (its diagrams take the theme's colours).
        const changes = await page.evaluate((scheme) => document.documentElement.dataset.theme !== scheme, scheme);
        const before = await page.evaluate(() => performance.now());
        await page.emulateMedia({ colorScheme: scheme });
        if (changes) {
          await page.waitForFunction(
            (before) => performance.getEntriesByName("zenip-page-shown").some((mark) => mark.startTime > before),
            before,
            { timeout: 30000 },
          );
        }
        await page.setViewportSize({ width, height: 800 });
        await page.mouse.move(0, 0);
        await page.waitForSelector(".glossary-popover", { state: "detached", timeout: 30000 });
        await page.hover("#page .glossary-mark >> nth=0");
        const popover = page.locator(".glossary-popover");
        await popover.waitFor({ timeout: 30000 });
        return popover.evaluate((node) => {
          const box = node.getBoundingClientRect();
          const style = getComputedStyle(node);
          const page = getComputedStyle(document.body);
          const link = node.querySelector(".glossary-link");
          return {
            term: node.querySelector(".glossary-term").textContent,
            definition: node.querySelector(".glossary-definition").textContent.trim(),
            inside: box.left >= 0 && box.right <= document.documentElement.clientWidth,
            link: new URL(link.href).pathname.split("/p/")[1] + new URL(link.href).hash,
            // Its own background, the page's in either theme, with a border to stand out.
            framed: style.backgroundColor === page.backgroundColor && style.borderTopStyle === "solid",
          };
        });
      });
    }
  }
  await page.emulateMedia({ colorScheme: "light" });
  await page.setViewportSize({ width: 1400, height: 900 });
  await seen.step("glossary_off", async () => {
    await setting(page, "appearance.glossary", false, () => document.querySelector("#page .page-content") !== null && document.querySelector("#page .glossary-mark") === null);
    return { marks: 0, text: await page.$eval("#page .page-content p", (node) => node.textContent) };
  });

  await seen.step("fonts", async () => {
    const face = () => getComputedStyle(document.querySelector("#page .page-content p")).fontFamily.split(",")[0].trim();
    const faces = {};
    for (const choice of ["system", "serif", "mono", "jakarta"]) {
      await rpc(page, "settings.set", { key: "appearance.page_font", value: choice });
      await page.waitForFunction((wanted) => document.documentElement.dataset.pageFont === wanted, choice, { timeout: 30000 });
      faces[choice] = await page.evaluate(face);
    }
    await page.evaluate(() => document.fonts.ready);
    const loaded = await page.evaluate(() => document.fonts.check("16px 'Plus Jakarta Sans Latin'") && [...document.fonts].some((font) => font.family.includes("Plus Jakarta") && font.status === "loaded"));
    const code = await page.$eval("#page .page-content code", (node) => getComputedStyle(node).fontFamily.split(",")[0].trim());
    await rpc(page, "settings.set", { key: "flags.ligatures", value: false });
    await page.waitForFunction(() => document.documentElement.dataset.ligatures === "off", null, { timeout: 30000 });
    const plainCode = await page.$eval("#page .page-content code", (node) => [getComputedStyle(node).fontFamily.split(",")[0].trim(), getComputedStyle(node).fontVariantLigatures]);
    // Text of another script than Latin is set in the pages' own face too, in its
    // package's face for that script: the faces the browser drew each run in.
    await page.evaluate(() => {
      const line = document.createElement("p");
      line.id = "other-script";
      line.textContent = "Zażółć gęślą jaźń";
      document.querySelector("#page .page-content").append(line);
    });
    await page.waitForFunction(() => [...document.fonts].some((font) => font.family === "Plus Jakarta Sans Variable" && font.status === "loaded"), null, { timeout: 30000 });
    const cdp = await context.newCDPSession(page);
    const { root } = await cdp.send("DOM.getDocument", { depth: 0 });
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector: "#other-script" });
    await cdp.send("CSS.enable");
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    const otherScript = fonts.map((font) => `${font.familyName}${font.isCustomFont ? "" : " (system)"}`);
    await cdp.detach();
    await page.evaluate(() => document.getElementById("other-script").remove());
    return { ...faces, jakarta_loaded: loaded, fonts_from: [...fontsFrom], code, code_without_ligatures: plainCode, other_script: otherScript };
  });
  await seen.step("sizes", async () => {
    const shown = {};
    const set = async (key, value, property, wanted) => {
      await rpc(page, "settings.set", { key, value });
      await page.waitForFunction(([property, wanted]) => document.documentElement.style.getPropertyValue(property) === wanted, [property, wanted], { timeout: 30000 });
    };
    for (const [choice, px] of [["small", "14.5px"], ["large", "18px"], ["medium", "16px"]]) {
      await set("appearance.page_size", choice, "--page-text", px);
      shown[choice] = await page.$eval("#page .page-content p", (node) => getComputedStyle(node).fontSize);
    }
    // The column at its widest: the window leaves room beside the navigation.
    await page.setViewportSize({ width: 1700, height: 900 });
    for (const [choice, name, px] of [["narrow", "narrow", "680px"], ["wide", "wide", "960px"], ["medium", "medium_width", "780px"]]) {
      await set("appearance.page_width", choice, "--page-width", px);
      shown[name] = await page.$eval("#page article.page", (node) => Math.round(node.getBoundingClientRect().width));
    }
    await set("appearance.chat_size", "large", "--chat-text", "16px");
    shown.chat_large = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--chat-text"));
    // Reduced motion: the drawer of a narrow window no longer slides.
    await page.setViewportSize({ width: 390, height: 800 });
    const slide = () => getComputedStyle(document.querySelector(".nav-slot")).transitionDuration;
    shown.slides = await page.evaluate(slide);
    await rpc(page, "settings.set", { key: "appearance.motion", value: "reduced" });
    await page.waitForFunction(() => document.documentElement.dataset.motion === "reduced", null, { timeout: 30000 });
    shown.slides_reduced = await page.evaluate(slide);
    await page.setViewportSize({ width: 1400, height: 900 });
    return shown;
  });
  await page.goto(`${url}/d/${book}/p/code`);
  await ready(page, "code");
  for (const width of [1400, 900, 390]) {
    await seen.step(`code_marks_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await page.waitForSelector("#page .code-mark", { timeout: 30000 });
      // Which line of its block each mark lies over, as the reader sees it.
      const marks = await page.$$eval("#page pre .code-mark", (nodes) =>
        nodes.map((mark) => {
          const code = mark.closest("pre").querySelector("code");
          const middle = (mark.getBoundingClientRect().top + mark.getBoundingClientRect().bottom) / 2;
          const lines = code.textContent.replace(/\n$/, "").split("\n");
          const range = document.createRange();
          range.selectNodeContents(code);
          const rows = [...range.getClientRects()];
          const first = rows.length > 0 ? Math.min(...rows.map((row) => row.top)) : code.getBoundingClientRect().top;
          const height = (code.getBoundingClientRect().height) / lines.length;
          return { n: mark.dataset.mark, on: lines[Math.floor((middle - first) / height)] };
        }),
      );
      const note = await page.$eval("#page pre .code-note", (hit) => {
        const box = hit.getBoundingClientRect();
        const code = hit.closest("pre").querySelector("code");
        const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
        let over = "";
        for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
          for (let at = 0; at < node.nodeValue.length; at += 1) {
            const range = document.createRange();
            range.setStart(node, at);
            range.setEnd(node, at + 1);
            const char = range.getBoundingClientRect();
            if (char.width > 0 && char.left >= box.left - 1 && char.right <= box.right + 1 && char.top >= box.top - 1 && char.bottom <= box.bottom + 1) over += node.nodeValue[at];
          }
        }
        // The token is marked as a place with something to say: a line under it and a
        // shade behind it.
        const style = getComputedStyle(hit);
        const marked = style.borderBottomStyle !== "none" && parseFloat(style.borderBottomWidth) > 0 && style.backgroundColor !== "rgba(0, 0, 0, 0)";
        return { over, marked };
      });
      // Hovered, the token shows its note beside it, inside the window.
      await page.locator("#page pre .code-note").scrollIntoViewIfNeeded();
      await page.hover("#page pre .code-note");
      await page.waitForSelector(".code-note-tip", { timeout: 30000 });
      note.shown = await page.$eval(".code-note-tip", (tip) => {
        const box = tip.getBoundingClientRect();
        const token = document.querySelector("#page pre .code-note").getBoundingClientRect();
        return {
          text: tip.textContent,
          inside: box.left >= 0 && box.right <= document.documentElement.clientWidth && box.top >= 0 && box.bottom <= window.innerHeight,
          beside_the_token: box.top >= token.bottom - 1 || box.bottom <= token.top + 1,
        };
      });
      await page.screenshot({ path: join(shots, `reading_marks-code-note-${width}.png`) });
      await page.mouse.move(0, 0);
      await page.waitForSelector(".code-note-tip", { state: "detached", timeout: 30000 });
      const shaded = await page.evaluate(() => ({ added: document.querySelectorAll("#page .code-added").length, removed: document.querySelectorAll("#page .code-removed").length }));
      await page.hover('#page .code-ref[data-mark="1"]');
      const lit = await page.$eval('#page .code-mark[data-mark="1"]', (mark) => mark.dataset.lit !== undefined);
      await page.mouse.move(0, 0);
      return { marks, note, shaded, lit };
    });
  }
  await page.setViewportSize({ width: 1400, height: 900 });
  // Every state a link of the page takes, from the moment it is drawn.
  await page.addInitScript(() => {
    window.zenipChipStates = [];
    new MutationObserver((changes) => {
      const note = (link) => {
        const state = link.dataset.chip;
        if (state !== undefined && window.zenipChipStates.at(-1) !== state) window.zenipChipStates.push(state);
      };
      for (const change of changes) {
        // A link drawn with its state, and each change of it after.
        for (const node of change.addedNodes) if (node instanceof Element) node.querySelectorAll("a[href*='github.com']").forEach(note);
        if (change.type === "attributes" && change.target.matches("a[href*='github.com']")) note(change.target);
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-chip"], childList: true });
  });
  await rpc(page, "settings.set", { key: "privacy.link_previews", value: false });
  await page.goto(`${url}/d/${book}/p/diagram`);
  await ready(page, "diagram");
  for (const width of [1400, 900, 390]) {
    await seen.step(`legend_${width}`, async () => {
      await page.setViewportSize({ width, height: 800 });
      await page.waitForSelector("#page .diagram-frame .diagram-legend", { timeout: 30000 });
      return page.$eval("#page .diagram-legend", (legend) => {
        const frame = legend.closest(".diagram-frame").getBoundingClientRect();
        const box = legend.getBoundingClientRect();
        return {
          labels: [...legend.querySelectorAll(".legend-label")].map((node) => node.textContent),
          swatches: [...legend.querySelectorAll(".legend-swatch")].map((node) => node.dataset.swatch),
          inside_the_frame: box.left >= frame.left && box.right <= frame.right && box.top >= frame.top && box.bottom <= frame.bottom,
          in_the_bottom_left: box.left - frame.left < 20 && frame.bottom - box.bottom < 20,
        };
      });
    });
  }
  await seen.step("link_without_previews", async () => {
    await page.waitForSelector('#page a[href*="github.com"][data-chip="plain"]', { timeout: 30000 });
    const inside = await page.$eval('#page a[href*="github.com"]', (link) => {
      const column = link.closest(".page-content").getBoundingClientRect();
      return [...link.getClientRects()].every((box) => box.right <= column.right + 1);
    });
    return { states: await page.evaluate(() => window.zenipChipStates), inside };
  });
  await page.setViewportSize({ width: 1400, height: 900 });
  // The setting as the server holds it once the switch's write is done.
  const settingBecomes = async (wanted) => {
    const stored = () => rpc(page, "config.get", { key: "appearance.theme" }).then((answer) => answer.value);
    // Gives what the server holds by then, so the step shows it beside what was wanted.
    await until(async () => (await stored()) === wanted, `the setting ${wanted}`, { every: 50 }).catch(() => {});
    return stored();
  };
  await seen.step("theme_switch", async () => {
    await page.click(".top-bar .theme-switch");
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark", null, { timeout: 30000 });
    const stored = await settingBecomes("dark");
    await page.click(".top-bar .theme-switch");
    await page.waitForFunction(() => document.documentElement.dataset.theme === "light", null, { timeout: 30000 });
    return { theme: "dark", setting: stored, back: await page.evaluate(() => document.documentElement.dataset.theme) };
  });
  // Two presses in a row, the page's read of the setting after the first answered only
  // after the second: the theme stays the one the second press chose.
  await seen.step("theme_switch_twice_quickly", async () => {
    let release;
    const released = new Promise((done) => (release = done));
    let reads = 0;
    const answered = [];
    const hold = async (route) => {
      const body = route.request().postDataJSON();
      // The pages read the theme with every other setting, in one list.
      if (body?.method !== "config.list") return route.fallback();
      reads += 1;
      const answer = await route.fetch();
      await released;
      const fulfilled = route.fulfill({ response: answer });
      answered.push(fulfilled);
      await fulfilled;
    };
    await page.route("**/api/rpc", hold);
    await page.click(".top-bar .theme-switch");
    await until(() => reads >= 1, "the page's read of the setting after the first press");
    await page.evaluate(() => {
      window.zenipThemes = [];
      new MutationObserver(() => window.zenipThemes.push(document.documentElement.dataset.theme)).observe(document.documentElement, {
        attributes: true,
        attributeFilter: ["data-theme"],
      });
    });
    await page.click(".top-bar .theme-switch");
    await until(() => reads >= 2, "the page's read of the setting after the second press");
    release();
    await until(() => answered.length === reads, "the held reads let go");
    await Promise.all(answered);
    await page.unroute("**/api/rpc", hold);
    const stored = await settingBecomes("light");
    // The held reads have been answered; their handling is done once the page has drawn twice.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    return { setting: stored, themes: await page.evaluate(() => window.zenipThemes) };
  });
} finally {
  await browser.close();
}
seen.print();
