// A script that waits without end, for the watchdog of browser.mjs to stop: `call` waits
// on the page for an answer that never comes, `loop` polls in the script's own loop for
// something that never holds, `steps` runs steps that end, one after another without
// end. Usage: node stuck.mjs <web folder> call|loop|steps
import { Observations, launch } from "./browser.mjs";

const [webFolder, how] = process.argv.slice(2);
const seen = new Observations();
const browser = await launch(webFolder);
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  await seen.step("opened", async () => (await page.evaluate(() => 1 + 1)) === 2);
  if (how !== "steps") await seen.step(`waits_in_${how}`, async () => {
    if (how === "call") return page.evaluate(() => new Promise(() => {}));
    for (;;) await new Promise((done) => setTimeout(done, 50));
  });
  // `steps`: steps that each end, but never the script.
  for (;;) await seen.step(`waits_in_${how}`, () => new Promise((done) => setTimeout(done, 500)));
} finally {
  await browser.close();
}
seen.print();
