// A figma block: the exported component drawn in a frame that runs no scripts, with the
// pulled file's fonts, its tokens as custom properties, its background and width; an
// inspector that shows the chosen modes and, for a clicked element, the tokens its
// styles use and the text styles that match them, and a button to comment on its layer;
// the component's layers, which the conversations make comment targets; and the block's diagnostics, with the pull
// command ready to copy when the file is not pulled yet.
import { el } from "../dom";
import type { Diagnostic, PluginRender } from "../generated/records";

interface TokenRow {
  name: string;
  collection: string;
  mode: string;
  kind: string;
  value: string;
  shown: string;
  chain?: { name: string; collection: string; mode: string }[];
  scopes?: string[];
  description?: string;
}

interface TextStyleRow {
  name: string;
  family: string | null;
  weight: number | null;
  size: number | null;
  lineHeight: string | null;
  variables: Record<string, string>;
}

interface FontRow {
  family: string;
  url: string;
  settings: string | null;
  transform: string | null;
}

interface FigmaData {
  width: number;
  file: { key: string; name: string | null } | null;
  modes: { collection: string; mode: string }[];
  background: string | null;
  tokens: Record<string, TokenRow>;
  textStyles: TextStyleRow[];
  fonts: FontRow[];
}

const cssString = (text: string): string => `"${text.replace(/["\\\n\r]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}"`;

// A value goes into the frame's style sheet only when it cannot end its rule.
const safeValue = (value: string): boolean => !/[{};<\n\r]/.test(value);

function frameDocument(html: string, data: FigmaData): string {
  const rules: string[] = [];
  for (const font of data.fonts) {
    if (!safeValue(font.url)) continue;
    rules.push(
      `@font-face { font-family: ${cssString(font.family)}; src: url(${cssString(font.url)}); ` +
        "font-weight: 1 1000; font-stretch: 25% 200%; }",
    );
  }
  const properties = Object.entries(data.tokens)
    .filter(([, token]) => safeValue(token.value))
    .map(([name, token]) => `${CSS.escape(name)}: ${token.value};`);
  rules.push(`:root { ${properties.join(" ")} }`);
  const background = data.background !== null && safeValue(data.background) ? data.background : "transparent";
  rules.push(`body { margin: 0; background: ${background}; width: ${String(data.width)}px; }`);
  return `<!doctype html><html><head><meta charset="utf-8"><style>${rules.join("\n")}</style></head><body>${html}</body></html>`;
}

// A font's variation settings and text transform go onto the elements of its family.
function dressFonts(frame: Document, fonts: FontRow[]): void {
  for (const element of frame.body.querySelectorAll<HTMLElement>("*")) {
    const family = frame.defaultView?.getComputedStyle(element).fontFamily ?? "";
    const font = fonts.find((candidate) => family.replace(/["']/g, "").split(",")[0]?.trim() === candidate.family);
    if (font === undefined) continue;
    if (font.settings !== null) element.style.fontVariationSettings = font.settings;
    if (font.transform !== null) element.style.textTransform = font.transform;
  }
}

// The custom properties an element's own style names.
function tokensOf(element: Element): string[] {
  const style = element.getAttribute("style") ?? "";
  const names = new Set<string>();
  for (const match of style.matchAll(/var\((--[^\s",)]+)/g)) names.add((match[1] ?? "").replace(/\\/g, ""));
  return [...names];
}

function tokenRow(name: string, token: TokenRow | undefined): HTMLElement {
  if (token === undefined) return el("li", { class: "figma-token figma-token-missing" }, el("code", {}, name), " is not in the variables");
  const chain = (token.chain ?? []).map((hop) => hop.name).join(" → ");
  return el(
    "li",
    { class: "figma-token", "data-token": name },
    el("code", {}, name),
    " ",
    el("span", { class: "figma-token-shown" }, token.shown),
    " ",
    el("span", { class: "figma-token-kind" }, token.kind),
    chain === "" ? null : el("span", { class: "figma-token-chain" }, ` via ${token.name} → ${chain}`),
    (token.scopes ?? []).length === 0 ? null : el("span", { class: "figma-token-scopes" }, ` ${(token.scopes ?? []).join(", ")}`),
    token.description === undefined ? null : el("div", { class: "figma-token-description" }, token.description),
  );
}

function inspect(inspector: HTMLElement, element: Element, data: FigmaData): void {
  const names = tokensOf(element);
  const variables = new Set(names.map((name) => data.tokens[name]?.name).filter((name) => name !== undefined));
  const styles = data.textStyles.filter((style) => variables.has(style.variables["fontSize"] ?? ""));
  const label = element.getAttribute("data-name") ?? element.tagName.toLowerCase();
  inspector.querySelector(".figma-selection")?.remove();
  inspector.append(
    el(
      "section",
      { class: "figma-selection" },
      el("h4", {}, label),
      names.length === 0 ? el("p", {}, "No tokens in its style.") : el("ul", { class: "figma-tokens" }, ...names.map((name) => tokenRow(name, data.tokens[name]))),
      styles.length === 0
        ? null
        : el(
            "ul",
            { class: "figma-text-styles" },
            ...styles.map((style) =>
              el("li", { class: "figma-text-style" }, `${style.name}: ${style.family ?? ""} ${String(style.weight ?? "")} ${String(style.size ?? "")}px ${style.lineHeight ?? ""}`.trim()),
            ),
          ),
    ),
  );
}

// The frame's elements that are the component's layers, in the order the server lists
// them: the first element and, inside it and outside any svg, those that carry a layer
// name or a node id.
function layerElements(frame: Document): Element[] {
  const root = frame.body.firstElementChild;
  if (root === null) return [];
  const inside = Array.from(root.querySelectorAll("[data-name], [data-node-id]")).filter((node) => node.closest("svg") === null);
  return [root, ...inside];
}

// The layer button of the list that stands for a clicked element of the frame, when the
// frame's layers line up with the list.
function layerButtonOf(node: HTMLElement, frame: Document, element: Element): HTMLElement | undefined {
  const buttons = Array.from(node.querySelectorAll<HTMLElement>(".figma-layer[data-part]"));
  const layers = layerElements(frame);
  if (layers.length !== buttons.length) return undefined;
  for (let at: Element | null = element; at !== null; at = at.parentElement) {
    const index = layers.indexOf(at);
    if (index >= 0) return buttons[index];
  }
  return undefined;
}

function diagnosticsNode(diagnostics: Diagnostic[]): HTMLElement | null {
  if (diagnostics.length === 0) return null;
  const list = el("ul", { class: "figma-diagnostics" });
  for (const diagnostic of diagnostics) {
    const item = el("li", { class: `figma-diagnostic figma-${diagnostic.severity}` }, diagnostic.message);
    const pull = /zenip figma pull (\S+)$/.exec(diagnostic.message);
    if (pull !== null) {
      const command = `zenip figma pull ${pull[1] ?? ""}`;
      const copy = el("button", { type: "button", class: "ui-button figma-copy" }, "Copy");
      copy.addEventListener("click", () => void navigator.clipboard.writeText(command));
      item.append(el("div", { class: "figma-pull" }, el("code", {}, command), " ", copy));
    }
    list.append(item);
  }
  return list;
}

function layersNode(parts: { key: string; label: string }[]): HTMLElement | null {
  if (parts.length === 0) return null;
  return el(
    "ul",
    { class: "figma-layers", "aria-label": "Layers" },
    ...parts.map((part) => el("li", {}, el("button", { type: "button", class: "ui-button figma-layer", "data-part": part.key }, part.label))),
  );
}

export function figmaBlockNode(node: HTMLElement, plugin: PluginRender): void {
  const figma = plugin;
  const data = (figma.data ?? undefined) as FigmaData | undefined;
  node.classList.add("figma-block");
  if (data === undefined || figma.html == null) {
    node.append(el("pre", { class: "figma-source" }, figma.source));
    const problems = diagnosticsNode(figma.diagnostics ?? []);
    if (problems !== null) node.append(problems);
    return;
  }
  const frame = el("iframe", { class: "figma-frame", sandbox: "allow-same-origin", title: "Figma component" });
  frame.style.width = `${String(data.width)}px`;
  frame.srcdoc = frameDocument(figma.html, data);
  const modes = el(
    "ul",
    { class: "figma-modes" },
    ...data.modes.map((mode) => el("li", {}, `${mode.collection}: ${mode.mode}`)),
  );
  const inspector = el("aside", { class: "figma-inspector" }, el("h4", {}, data.file?.name ?? data.file?.key ?? "No Figma file"), modes);
  frame.addEventListener("load", () => {
    const inner = frame.contentDocument;
    if (inner === null) return;
    dressFonts(inner, data.fonts);
    frame.style.height = `${String(inner.documentElement.scrollHeight)}px`;
    inner.addEventListener("click", (event) => {
      event.preventDefault();
      const target = event.target as Element | null;
      if (target === null || target.nodeType !== Node.ELEMENT_NODE) return;
      inspect(inspector, target, data);
      for (const current of node.querySelectorAll(".figma-layer-current")) current.classList.remove("figma-layer-current");
      const layer = layerButtonOf(node, inner, target);
      if (layer === undefined) return;
      layer.classList.add("figma-layer-current");
      const comment = el("button", { type: "button", class: "ui-button figma-comment-layer" }, `Comment on ${layer.textContent}`);
      comment.addEventListener("click", () => {
        layer.click();
      });
      inspector.querySelector(".figma-selection")?.append(comment);
    });
  });
  node.append(el("div", { class: "figma-stage" }, frame, inspector));
  const layers = layersNode(figma.parts ?? []);
  if (layers !== null) node.append(layers);
  const problems = diagnosticsNode(figma.diagnostics ?? []);
  if (problems !== null) node.append(problems);
}
