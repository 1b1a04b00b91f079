// A script that does to the test's server what browser scripts do to set up a state no
// method makes: stops it and starts another in its place (editStoreStopped), `times`
// times; with "abort", the last one it started then ends by SIGABRT, as a server whose
// heap checks fail does, while the script still runs. No browser.
// Usage: node server_endings.mjs <web folder> <server url> <zenip program> <zenip home> <times> [abort]
import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { editStoreStopped, until } from "./browser.mjs";

const [, url, zenip, home, times, how] = process.argv.slice(2);
const env = { ...process.env, ZENIP_HOME: home, ZENIP_NO_DESKTOP: "1" };
delete env.ZENIP_URL;
for (let n = 0; n < Number(times); ++n) await editStoreStopped({ zenip, env, home, url }, () => {});
if (how === "abort") {
  const { pid } = JSON.parse(readFileSync(join(home, "runtime.json"), "utf8"));
  process.kill(pid, "SIGABRT");
  // Each server started here has ended, the aborted one too.
  const endings = join(home, "script-server-endings");
  const written = () => (existsSync(endings) ? readFileSync(endings, "utf8").split("\n").filter(Boolean).length : 0);
  await until(() => written() === Number(times), "the aborted server's end written down");
}
process.stdout.write("{}\n");
