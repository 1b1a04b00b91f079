// The pages are served by zenip from its own asset table: every asset name carries an
// eight-character content stamp (so the server may cache it for a year), and the three
// pages keep their names at the top.
import process from "node:process";
import { fileURLToPath } from "node:url";
import { defineConfig, transformWithEsbuild, type Plugin } from "vite";

const page = (name: string): string => fileURLToPath(new URL(name, import.meta.url));
// The pages' generated types lie in the build folder (scripts/build-web.sh names it):
// "../generated/records", "../generated/events" and the like lead there.
const types = process.env["ZENIP_WEB_TYPES"] ?? page("../build/web-types");

// Mermaid's chunks are named for what they hold: "mermaid.core" the chunk of its entry
// (what loads before any diagram kind; the server asks for it beside the pages' script
// when a page shows a diagram) and "mermaid.<kind>" a diagram kind's, loaded when a
// diagram of that kind is first drawn.
const mermaidEntry = /\/node_modules\/(?:mermaid|@mermaid-js\/diagram-([^/]+))\/dist\/index\.js$/;
function chunkName(chunk: { facadeModuleId: string | null; moduleIds: readonly string[] }): string {
  for (const id of [chunk.facadeModuleId ?? "", ...chunk.moduleIds]) {
    const entry = mermaidEntry.exec(id);
    if (entry !== null) return `assets/mermaid.${entry[1] ?? "core"}-[hash:8].js`;
  }
  return "assets/[name]-[hash:8].js";
}

// The pages' HTML as the browser reads it: the scripts written into it run before the
// first frame of every load and reload, so the browser tokenizes and compiles their
// whole text first, the words that explain them too (a third of the served page's
// bytes before its text). Their comments, and the page's own, stay in the source.
function servedHtmlWithoutComments(): Plugin {
  return {
    name: "served-html-without-comments",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      async handler(html) {
        const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)];
        const bare = await Promise.all(
          scripts.map(async ([, code]) => (await transformWithEsbuild(code ?? "", "inline.js", { minifyWhitespace: true, legalComments: "none" })).code.trim()),
        );
        let at = 0;
        let out = "";
        scripts.forEach((script, i) => {
          const start = script.index ?? 0;
          out += html.slice(at, start).replace(/<!--[\s\S]*?-->\s*/g, "") + `<script>${bare[i]}</script>`;
          at = start + script[0].length;
        });
        return out + html.slice(at).replace(/<!--[\s\S]*?-->\s*/g, "");
      },
    },
  };
}

export default defineConfig({
  base: "/",
  plugins: [servedHtmlWithoutComments()],
  resolve: {
    alias: [{ find: /^(?:\.\.?\/)+generated\/(records|events)$/, replacement: `${types}/generated/$1.ts` }],
  },
  build: {
    target: "es2022",
    assetsDir: "assets",
    emptyOutDir: true,
    reportCompressedSize: false,
    // Mermaid and its diagram kinds are large chunks of their own, loaded on demand.
    chunkSizeWarningLimit: 1500,
    // The browsers that show the pages load module preloads themselves.
    modulePreload: { polyfill: false },
    rollupOptions: {
      // A comment in Mermaid's theme vocabulary reads to Rollup like a misplaced
      // annotation; Rollup drops it, which changes nothing.
      onwarn(warning, warn) {
        if (warning.code === "INVALID_ANNOTATION" && warning.id?.includes("/node_modules/@mermaid-js/") === true) return;
        warn(warning);
      },
      input: {
        index: page("index.html"),
        render: page("render.html"),
        update: page("update.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: chunkName,
        assetFileNames: "assets/[name]-[hash:8][extname]",
      },
    },
  },
});
