// The pages are served by zenip from its own asset table: every asset name carries an
// eight-character content stamp (so the server may cache it for a year), and the three
// pages keep their names at the top.
import process from "node:process";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const page = (name: string): string => fileURLToPath(new URL(name, import.meta.url));
// The pages' generated types lie in the build folder (scripts/build-web.sh names it):
// "../generated/records", "../generated/events" and the like lead there.
const types = process.env["ZENIP_WEB_TYPES"] ?? page("../build/web-types");

export default defineConfig({
  base: "/",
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
      input: {
        index: page("index.html"),
        render: page("render.html"),
        update: page("update.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: "assets/[name]-[hash:8][extname]",
      },
    },
  },
});
