// Loads the application shell from a running zenip server in headless Chromium and
// prints what the page shows once the server greeted it.
// Usage: node browser_shell.mjs <web folder with node_modules> <server url>
import { createRequire } from "node:module";
import { join } from "node:path";

const [webFolder, url] = process.argv.slice(2);
const require = createRequire(join(webFolder, "package.json"));
const { chromium } = require("playwright-core");

const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
try {
  const page = await browser.newPage();
  const frames = [];
  page.on("websocket", (socket) => {
    socket.on("framereceived", (frame) => frames.push(String(frame.payload)));
  });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 20000 });
  const text = await page.textContent("#connection");
  const first = frames.length > 0 ? JSON.parse(frames[0]).type : "none";
  console.log(JSON.stringify({ shown: text, first }));
} finally {
  await browser.close();
}
