// A plain static documentation site of a book's Markdown, the reference the first page
// is measured against: every page rendered to HTML ahead of time (marked, with GitHub's
// extensions), its code coloured ahead of time (highlight.js), its Mermaid diagrams
// left to Mermaid in the browser (loaded only by pages that hold one, as documentation
// sites do), a sidebar listing every page, and the very font files the pages use. What
// it writes is served as it stands by a plain file server. Prints the pages' keys in
// reading order on one line, and on a second those of the pages that hold a diagram.
//   node static_site.mjs <web folder> <book folder> <out folder>
import { createRequire } from "node:module";
import { cpSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";

const [webFolder, bookFolder, outFolder] = process.argv.slice(2).map((path) => resolve(path));
const require = createRequire(join(webFolder, "package.json"));
const modules = join(webFolder, "node_modules");
const { Marked } = await import(join(modules, "marked/lib/marked.esm.js"));
const hljs = require("highlight.js");

const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
// Every page of the book, in its folders, in reading order: a folder's home page
// (index.md) first, then its pages and folders by their (numbered) names.
const pageFiles = (folder, prefix) =>
  readdirSync(join(bookFolder, folder), { withFileTypes: true })
    .filter((entry) => entry.isDirectory() || entry.name.endsWith(".md"))
    .sort((a, b) => (b.name === "index.md") - (a.name === "index.md") || a.name.localeCompare(b.name, "en", { numeric: true }))
    .flatMap((entry) => (entry.isDirectory() ? pageFiles(join(folder, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`]));
const pages = pageFiles(".", "").map((name) => {
  const text = readFileSync(join(bookFolder, name), "utf8");
  const front = /^---\n([\s\S]*?)\n---\n/.exec(text);
  const title = /^title:\s*(.+)$/m.exec(front?.[1] ?? "")?.[1] ?? name;
  return { key: name.slice(0, -3), title, body: front ? text.slice(front[0].length) : text };
});

const marked = new Marked({
  gfm: true,
  renderer: {
    code({ text, lang }) {
      if (lang === "mermaid") return `<pre class="mermaid">${escape(text)}</pre>\n`;
      const known = lang !== undefined && hljs.getLanguage(lang) !== undefined;
      const coloured = known ? hljs.highlight(text, { language: lang }).value : escape(text);
      return `<pre><code class="hljs${known ? ` language-${lang}` : ""}">${coloured}</code></pre>\n`;
    },
    link({ href, title, tokens }) {
      const local = /^(?![a-z][\w+.-]*:)([^#?]+)\.md(#.*)?$/i.exec(href);
      const target = local ? `${local[1]}.html${local[2] ?? ""}` : href;
      return `<a href="${escape(target)}"${title ? ` title="${escape(title)}"` : ""}>${this.parser.parseInline(tokens)}</a>`;
    },
  },
});

mkdirSync(join(outFolder, "fonts"), { recursive: true });
const fonts = [
  ["Plus Jakarta Sans Latin", "normal", "@fontsource-variable/plus-jakarta-sans/files/plus-jakarta-sans-latin-wght-normal.woff2"],
  ["Plus Jakarta Sans Latin", "italic", "@fontsource-variable/plus-jakarta-sans/files/plus-jakarta-sans-latin-wght-italic.woff2"],
  ["JetBrains Mono Latin", "normal", "@fontsource-variable/jetbrains-mono/files/jetbrains-mono-latin-wght-normal.woff2"],
];
const faces = fonts.map(([family, style, path]) => {
  const file = path.split("/").pop();
  cpSync(join(modules, path), join(outFolder, "fonts", file));
  return `@font-face{font-family:"${family}";font-style:${style};font-weight:100 900;font-display:swap;src:url(/fonts/${file}) format("woff2")}`;
});
// Mermaid's minified module and the chunks it loads as a diagram asks for them.
const mermaid = join(modules, "mermaid/dist");
cpSync(join(mermaid, "mermaid.esm.min.mjs"), join(outFolder, "mermaid", "mermaid.esm.min.mjs"));
// (Mermaid 13 keeps the minified module's chunks in chunks/ itself, those of its other
// builds in folders under it.)
cpSync(join(mermaid, "chunks"), join(outFolder, "mermaid", "chunks"), {
  recursive: true,
  filter: (source) => !source.endsWith(".map") && !source.endsWith("/chunks/esm"),
});
cpSync(join(bookFolder, "pictures"), join(outFolder, "pictures"), { recursive: true });
writeFileSync(
  join(outFolder, "site.css"),
  `${faces.join("\n")}
${readFileSync(join(modules, "highlight.js/styles/github.min.css"), "utf8")}
*{box-sizing:border-box}
body{margin:0;font:16px/1.65 "Plus Jakarta Sans Latin",sans-serif;color:#1f2328;background:#fff}
code,pre{font-family:"JetBrains Mono Latin",monospace;font-size:.9em}
pre{background:#f6f8fa;padding:12px 16px;overflow-x:auto;border-radius:6px}
nav.sidebar{position:fixed;top:0;left:0;bottom:0;width:280px;overflow-y:auto;padding:16px;border-right:1px solid #d0d7de;background:#fafbfc}
nav.sidebar ol{list-style:none;margin:0;padding:0}
nav.sidebar ol ol{padding-left:14px}
nav.sidebar a{display:block;padding:3px 0;color:#0969da;text-decoration:none}
nav.sidebar a[aria-current]{font-weight:700}
main{margin-left:280px;padding:24px 40px}
article{max-width:760px;margin:0 auto}
table{border-collapse:collapse;display:block;overflow-x:auto}
th,td{border:1px solid #d0d7de;padding:6px 12px}
img{max-width:100%;height:auto}
blockquote{margin:0;padding:0 1em;color:#59636e;border-left:4px solid #d0d7de}
@media (max-width:800px){nav.sidebar{display:none}main{margin-left:0;padding:16px}}
`,
);
// The sidebar of every page, as documentation sites draw it: the whole book in nested
// lists, a folder's pages under its home page, the page shown marked.
const depthOf = (key) => key.split("/").length - (key.endsWith("/index") || key === "index" ? 2 : 1);
const sidebarOf = (current) => {
  let html = "";
  let depth = -1;
  for (const each of pages) {
    const wanted = Math.max(0, depthOf(each.key));
    for (; depth < wanted; depth += 1) html += "<ol>";
    for (; depth > wanted; depth -= 1) html += "</li></ol>";
    if (!html.endsWith("<ol>")) html += "</li>";
    html += `<li><a href="/${each.key}.html"${each.key === current ? ' aria-current="page"' : ""}>${escape(each.title)}</a>`;
  }
  for (; depth >= 0; depth -= 1) html += "</li></ol>";
  return html;
};
const drawing = [];
for (const page of pages) {
  const html = marked.parse(page.body);
  const sidebar = sidebarOf(page.key);
  if (html.includes('<pre class="mermaid">')) drawing.push(page.key);
  const diagrams = html.includes('<pre class="mermaid">')
    ? `<script type="module">import mermaid from "/mermaid/mermaid.esm.min.mjs"; mermaid.initialize({ startOnLoad: true });</script>`
    : "";
  mkdirSync(dirname(join(outFolder, page.key)), { recursive: true });
  writeFileSync(
    join(outFolder, `${page.key}.html`),
    `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">` +
      `<title>${escape(page.title)}</title>` +
      fonts.map(([, , path]) => `<link rel="preload" as="font" type="font/woff2" crossorigin href="/fonts/${path.split("/").pop()}">`).join("") +
      `<link rel="stylesheet" href="/site.css"></head><body><nav class="sidebar">${sidebar}</nav>` +
      `<main><article class="static-page">${html}</article></main>${diagrams}</body></html>`,
  );
}
console.log(pages.map((page) => page.key).join(" "));
console.log(drawing.join(" "));
