// Shared by the browser scripts: playwright-core from web/node_modules driving Debian's
// Chromium headless, and a record of named observations printed as one JSON object.
import { createRequire } from "node:module";
import { join } from "node:path";

export async function launch(webFolder) {
  const require = createRequire(join(webFolder, "package.json"));
  const { chromium } = require("playwright-core");
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  return chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
}

// Each step records what it saw under its name, or the error that stopped it, so one
// failing step does not hide the others.
export class Observations {
  constructor() {
    this.seen = {};
  }
  async step(name, body) {
    try {
      this.seen[name] = await body();
    } catch (error) {
      this.seen[name] = { failed: String(error && error.message ? error.message : error).split("\n")[0] };
    }
  }
  print() {
    console.log(JSON.stringify(this.seen));
  }
}

export const ready = (page, key) =>
  page.waitForSelector(`#page[data-state="ready"][data-page="${key}"]`, { timeout: 10000 });

export const pathOf = (page) => new URL(page.url()).pathname;

// One JSON-RPC call from inside the page (its origin, so the server's guards pass): the result.
export const rpc = (page, method, params) =>
  page.evaluate(
    async ([method, params]) => {
      const response = await fetch("/api/rpc", {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ method, params }),
      });
      return (await response.json()).result;
    },
    [method, params],
  );
