// One headless Chromium shared by every browser script of a test run: prints the
// address the scripts connect to (one line on standard output) and keeps the browser
// until its standard input closes, which happens too when the test binary that
// started it dies, so the browser never outlives the run. Usage:
//   node browser_server.mjs <web folder>
import { createRequire } from "node:module";
import { join } from "node:path";

const [webFolder] = process.argv.slice(2);
const require = createRequire(join(webFolder, "package.json"));
const { chromium } = require("playwright-core");
const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];

// On 127.0.0.1 by number: a machine whose hosts file names no "localhost" (a fresh
// minimal system) still reaches it.
const server = await chromium.launchServer({
  executablePath: "/usr/bin/chromium",
  headless: true,
  host: "127.0.0.1",
  args,
  handleSIGINT: false,
  handleSIGTERM: false,
  handleSIGHUP: false,
});

let stopping = false;
const stop = async () => {
  if (stopping) return;
  stopping = true;
  await server.close();
  process.exit(0);
};
process.stdin.on("end", stop);
process.stdin.on("close", stop);
process.stdin.on("error", stop);
process.stdin.resume();
for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) process.on(signal, stop);

process.stdout.write(`${server.wsEndpoint()}\n`);
