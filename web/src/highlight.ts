// Code blocks coloured by their language class (`language-<name>` as the server writes
// it). The highlighter's core is small and ships with the main script; each grammar is
// a chunk of its own, fetched the first time a page shows code in that language; the
// core too waits for the first page with code. The highlighter escapes the code it
// colours, so its output is no untrusted markup.
import type { HLJSApi, LanguageFn } from "highlight.js";
import { whenIdle } from "./paint";

type GrammarLoader = () => Promise<{ default: LanguageFn }>;

const grammars: Record<string, GrammarLoader> = {
  bash: () => import("highlight.js/lib/languages/bash"),
  c: () => import("highlight.js/lib/languages/c"),
  cpp: () => import("highlight.js/lib/languages/cpp"),
  csharp: () => import("highlight.js/lib/languages/csharp"),
  css: () => import("highlight.js/lib/languages/css"),
  diff: () => import("highlight.js/lib/languages/diff"),
  dockerfile: () => import("highlight.js/lib/languages/dockerfile"),
  go: () => import("highlight.js/lib/languages/go"),
  graphql: () => import("highlight.js/lib/languages/graphql"),
  http: () => import("highlight.js/lib/languages/http"),
  ini: () => import("highlight.js/lib/languages/ini"),
  java: () => import("highlight.js/lib/languages/java"),
  javascript: () => import("highlight.js/lib/languages/javascript"),
  json: () => import("highlight.js/lib/languages/json"),
  kotlin: () => import("highlight.js/lib/languages/kotlin"),
  lua: () => import("highlight.js/lib/languages/lua"),
  makefile: () => import("highlight.js/lib/languages/makefile"),
  markdown: () => import("highlight.js/lib/languages/markdown"),
  php: () => import("highlight.js/lib/languages/php"),
  plaintext: () => import("highlight.js/lib/languages/plaintext"),
  python: () => import("highlight.js/lib/languages/python"),
  ruby: () => import("highlight.js/lib/languages/ruby"),
  rust: () => import("highlight.js/lib/languages/rust"),
  scss: () => import("highlight.js/lib/languages/scss"),
  shell: () => import("highlight.js/lib/languages/shell"),
  sql: () => import("highlight.js/lib/languages/sql"),
  swift: () => import("highlight.js/lib/languages/swift"),
  typescript: () => import("highlight.js/lib/languages/typescript"),
  xml: () => import("highlight.js/lib/languages/xml"),
  yaml: () => import("highlight.js/lib/languages/yaml"),
};

// Names writers use for the grammars above.
const aliases: Record<string, string> = {
  sh: "bash",
  zsh: "bash",
  console: "shell",
  "c++": "cpp",
  cc: "cpp",
  hpp: "cpp",
  h: "c",
  cs: "csharp",
  js: "javascript",
  jsx: "javascript",
  mjs: "javascript",
  ts: "typescript",
  tsx: "typescript",
  py: "python",
  rb: "ruby",
  rs: "rust",
  golang: "go",
  kt: "kotlin",
  yml: "yaml",
  toml: "ini",
  html: "xml",
  svg: "xml",
  md: "markdown",
  text: "plaintext",
  txt: "plaintext",
  docker: "dockerfile",
  make: "makefile",
  patch: "diff",
};

const loading = new Map<string, Promise<boolean>>();
let core: Promise<HLJSApi> | undefined;

function highlighter(): Promise<HLJSApi> {
  core ??= import("highlight.js/lib/core").then((module) => module.default);
  return core;
}

// The language is the info string's first word up to a comma: `rust,ignore` is Rust
// with an option for its own tools.
export function grammarName(language: string): string | undefined {
  const name = (language.split(",")[0] ?? "").trim().toLowerCase();
  const known = aliases[name] ?? name;
  return known in grammars ? known : undefined;
}

function loadGrammar(name: string): Promise<boolean> {
  let pending = loading.get(name);
  if (pending === undefined) {
    const loader = grammars[name];
    pending =
      loader === undefined
        ? Promise.resolve(false)
        : Promise.all([highlighter(), loader()]).then(
            ([hljs, module]) => {
              hljs.registerLanguage(name, module.default);
              return true;
            },
            () => false,
          );
    loading.set(name, pending);
  }
  return pending;
}

function languageOf(code: HTMLElement): string | undefined {
  for (const name of code.classList) {
    if (name.startsWith("language-")) return name.slice("language-".length);
  }
  return undefined;
}

// The grammars of the code under `root` that the server left plain fetched at once;
// settles once they are here (or failed). The server's drawing of the first page shows its code before the pages draw
// it: drawn once they are here, its colours come with that drawing, not a round of
// fetches and a busy browser's turn later (a module imported is taken only once the
// browser is free to run it).
export function fetchGrammarsOf(root: ParentNode): Promise<void> {
  const names = new Set<string>();
  for (const code of root.querySelectorAll<HTMLElement>("pre > code[class*='language-']:not([data-highlighted='yes'])")) {
    const name = grammarName(languageOf(code) ?? "");
    if (name !== undefined) names.add(name);
  }
  return Promise.all([...names].map(loadGrammar)).then(() => undefined);
}

// The grammars of the code in a page's blocks (their HTML as the server writes it),
// fetched ahead of the move to it: a page read next is drawn with its code coloured at
// once, not a round of fetches for the highlighter and its grammar after the move.
function fetchGrammarsOfBlocks(blocks: readonly { html?: string | undefined }[]): Promise<void> {
  const names = new Set<string>();
  for (const block of blocks) {
    const html = block.html ?? "";
    if (!html.includes("<pre")) continue;
    for (const found of html.matchAll(/<code[^>]*\bclass="[^"]*\blanguage-([^\s"]+)/g)) {
      const name = grammarName(found[1] ?? "");
      if (name !== undefined) names.add(name);
    }
  }
  return Promise.all([...names].map(loadGrammar)).then(() => undefined);
}

// The code the server coloured in the page it drew, by language and text. The server
// runs this very colouring, so the pages' drawing of the same code takes those colours
// as they stand: no grammar is fetched and nothing is coloured again for it.
const servedColours = new Map<string, HTMLElement>();
const servedKey = (language: string, text: string): string => `${language}\n${text}`;

export function keepServedColours(root: ParentNode): void {
  for (const code of root.querySelectorAll<HTMLElement>("pre > code[data-highlighted='yes']")) {
    const language = languageOf(code);
    if (language !== undefined) servedColours.set(servedKey(language, code.textContent), code.cloneNode(true) as HTMLElement);
  }
}

// The code of the pages fetched ahead, coloured while the browser is idle, by language
// and text as the server's: the move to such a page takes its colours as they stand
// instead of colouring its code (and building each grammar's matchers the first time it
// is used) between the click and the page's first frame. Only the latest blocks are kept.
const aheadColours = new Map<string, HTMLElement>();
const aheadKept = 400;

// Colours, a block at a time as the browser is idle, the code of `blocks` (their HTML
// as the server writes it) that is neither coloured yet nor among the server's colours.
export async function colourAhead(blocks: readonly { html?: string | undefined }[]): Promise<void> {
  await fetchGrammarsOfBlocks(blocks);
  const holder = document.createElement("template");
  for (const block of blocks) {
    if (block.html === undefined || !block.html.includes("<pre")) continue;
    await whenIdle();
    // A template's content is inert: nothing in it loads or runs.
    holder.innerHTML = block.html;
    for (const code of holder.content.querySelectorAll<HTMLElement>("pre > code[class*='language-']:not([data-highlighted='yes'])")) {
      const language = languageOf(code);
      const name = grammarName(language ?? "");
      if (language === undefined || name === undefined) continue;
      const key = servedKey(language, code.textContent);
      if (servedColours.has(key) || aheadColours.has(key) || !(await loadGrammar(name))) continue;
      (await highlighter()).highlightElement(code);
      aheadColours.set(key, code);
    }
    for (const oldest of aheadColours.keys()) {
      if (aheadColours.size <= aheadKept) break;
      aheadColours.delete(oldest);
    }
  }
}

export async function highlightCode(code: HTMLElement): Promise<void> {
  const language = languageOf(code);
  if (language === undefined) return;
  const key = servedKey(language, code.textContent);
  const served = servedColours.get(key) ?? aheadColours.get(key);
  if (served !== undefined && code.dataset["highlighted"] !== "yes") {
    code.className = served.className;
    code.replaceChildren(...served.cloneNode(true).childNodes);
    code.dataset["highlighted"] = "yes";
    return;
  }
  const name = grammarName(language);
  if (name === undefined || !(await loadGrammar(name))) return;
  const hljs = await highlighter();
  if (!code.isConnected || code.dataset["highlighted"] === "yes") return;
  // The highlighter reads the language from the class up to the comma as well.
  hljs.highlightElement(code);
  code.dataset["highlighted"] = "yes";
}
