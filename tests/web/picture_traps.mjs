// A page of SVG pictures, each made of pieces that would run or fetch something: every
// picture is drawn with its parts, every element of them is clicked, pointed at and
// focused, and then nothing of theirs has run and nothing that would fetch is left in
// them; a request the page makes after that is answered, so that any the pictures had
// made would have reached the outside server before it (the test reads what it heard).
// The cleaning is the same at every width, so one width shows it. Prints what it saw.
// Usage: node picture_traps.mjs <web folder> <server url> <book id> <outside server> <pictures>
import { Observations, launch, openAt } from "./browser.mjs";

const [webFolder, url, book, outside, count] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
try {
  const { context, page } = await openAt(browser, `${url}/d/${book}/p/traps`, 1400);
  const drawn = '.diagram[data-format="svg"][data-state="drawn"] .diagram-picture';
  await page.waitForFunction(
    ({ drawn, count }) => document.querySelectorAll(drawn).length === count,
    { drawn, count: Number(count) },
    { timeout: 30000 },
  );
  await seen.step("traps", () =>
    page.evaluate(
      async ({ drawn, outside }) => {
        const hosts = [...document.querySelectorAll(drawn)];
        const roots = hosts.map((host) => host.shadowRoot);
        const parts = roots.filter((root, at) => root.querySelector(`#t${at}.zc-choosable`) !== null).length;
        // The human's hand over every element of every picture.
        for (const root of roots) {
          for (const node of root.querySelectorAll("*")) {
            for (const kind of ["mouseover", "mousedown", "mouseup", "click"]) node.dispatchEvent(new MouseEvent(kind, { bubbles: true, composed: true }));
            node.focus?.();
          }
        }
        await new Promise((done) => {
          const probe = new Image();
          probe.onload = probe.onerror = done;
          probe.src = `${outside}/after`;
        });
        const kept = [];
        const active = ["script", "iframe", "frame", "object", "embed", "link", "meta", "base", "video", "audio", "source"];
        roots.forEach((root, at) => {
          for (const node of root.querySelectorAll("*")) {
            if (active.includes(node.localName.toLowerCase())) kept.push(`${at}: <${node.localName}>`);
            // A label is words the page shows, never fetched: a part's may quote any text of it.
            for (const attribute of [...node.attributes].filter((candidate) => candidate.name !== "aria-label")) {
              const value = attribute.value.toLowerCase();
              if (attribute.name.toLowerCase().startsWith("on") || value.includes(outside) || value.includes("javascript:")) {
                kept.push(`${at}: ${node.localName} ${attribute.name}="${attribute.value}"`);
              }
            }
            if (node.localName === "style" && node.textContent.includes(outside)) kept.push(`${at}: <style>${node.textContent}`);
          }
        });
        const ran = ["ranScript", "ranLink", "ranSet", "ranHandler"].filter((name) => window[name] !== undefined);
        return { drawn: hosts.length, parts, ran, kept };
      },
      { drawn, outside },
    ),
  );
  await context.close();
} finally {
  await browser.close();
}
seen.print();
