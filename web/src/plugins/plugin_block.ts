// A block drawn by a plugin. The server filled it through the plugin's server half:
// `html` is shown (cleaned of scripts and handlers first), and a browser half
// (`module`) is imported and mounted into the block: `mount(host, block, api)`, then
// `update(next)` when the page is drawn again. The plugin's style sheet is kept inside
// the block. A block whose book is not trusted yet names the folder and offers to
// trust it; a block that could not be drawn shows why, with its source.
import { call } from "../api";
import type { PluginPart } from "../api";
import type { PageView, PluginRender } from "../generated/records";
import { el } from "../dom";
import "./plugins.css";
import { guardedFragment } from "../pictures";
import { svgParts } from "../svg_parts";
import { eventTarget, pictureRoots, svgPicture } from "../svg_picture";
import { keepPartStyle } from "../comments/part_marks";

interface BrowserHalf {
  mount(host: HTMLElement, block: unknown, api: PluginApi): { update?(next: unknown): void } | undefined;
}

// The block kinds the pages or the server draw themselves; every other plugin block is
// a plugin's own.
export const builtinKinds = new Set(["mermaid", "figma", "github", "http", "questions", "view", "setup", "queue", "progress", "embed", "glossary"]);

export interface PluginApi {
  comment(part: string): void;
  number(comment: string): number | undefined;
}

const styles = new Map<string, Promise<Map<string, string>>>();

// The style sheet URL of each plugin the document's book draws with, asked once.
function styleUrls(document: string): Promise<Map<string, string>> {
  let known = styles.get(document);
  if (known === undefined) {
    known = call("plugin.list", { document })
      .then((answer) => {
        const urls = new Map<string, string>();
        for (const plugin of answer.plugins) if (plugin.style != null) urls.set(plugin.id, plugin.style);
        return urls;
      })
      .catch(() => new Map<string, string>());
    styles.set(document, known);
  }
  return known;
}

// The accessible name of a plugin's picture: its own title, else what it is.
function pictureTitle(svg: Element): string {
  const title = Array.from(svg.children).find((child) => child.localName === "title")?.textContent.trim() ?? "";
  return title !== "" ? title : (svg.getAttribute("aria-label")?.trim() ?? "") || "Picture";
}

// Each SVG picture of the drawing stands as the page's other pictures do: a copy made
// inert, in a shadow root (svg_picture.ts). So its style sheets style the picture alone,
// not the page, and nothing of it fetches, whatever the reader lets pictures of other
// hosts do. Taken out of the parsed document before anything of it reaches the page.
interface TakenPicture {
  source: string;
  title: string;
}

function takePictures(parsed: HTMLElement): TakenPicture[] {
  const pictures: TakenPicture[] = [];
  for (const svg of Array.from(parsed.querySelectorAll("svg"))) {
    if (!svg.isConnected || svg.parentElement?.closest("svg") != null) continue;
    const stand = parsed.ownerDocument.createElement("template");
    stand.setAttribute("data-plugin-picture", String(pictures.length));
    pictures.push({ source: new XMLSerializer().serializeToString(svg), title: pictureTitle(svg) });
    svg.replaceWith(stand);
  }
  return pictures;
}

function putPictures(fragment: DocumentFragment, pictures: TakenPicture[]): void {
  for (const stand of Array.from(fragment.querySelectorAll("template[data-plugin-picture]"))) {
    const taken = pictures[Number(stand.getAttribute("data-plugin-picture"))];
    const picture = taken === undefined ? undefined : svgPicture(taken.source, taken.title, "plugin-picture");
    if (picture === undefined) stand.remove();
    else stand.replaceWith(picture);
  }
}

// Markup from a plugin without scripts, frames, handlers or script URLs.
// Parsed in a document of its own, where nothing runs, then cleaned and moved over.
export function cleanPluginHtml(html: string): DocumentFragment {
  const parsed = new DOMParser().parseFromString(`<body>${html}</body>`, "text/html").body;
  for (const node of parsed.querySelectorAll("script, iframe, object, embed, frame, frameset, base, meta, link")) {
    node.remove();
  }
  for (const node of parsed.querySelectorAll("*")) {
    for (const attribute of Array.from(node.attributes)) {
      const name = attribute.name.toLowerCase();
      const value = attribute.value.trim().toLowerCase();
      if (name.startsWith("on") || ((name === "href" || name === "src" || name === "xlink:href") && value.startsWith("javascript:"))) {
        node.removeAttribute(attribute.name);
      }
    }
  }
  for (const stand of parsed.querySelectorAll("template[data-plugin-picture]")) stand.removeAttribute("data-plugin-picture");
  const pictures = takePictures(parsed);
  // Pictures from other hosts as the reader's setting says, before the page has them.
  const fragment = guardedFragment(parsed.innerHTML);
  putPictures(fragment, pictures);
  return fragment;
}

function trustOffer(plugin: PluginRender, folder: string): HTMLElement {
  const button = el("button", { type: "button", class: "ui-button plugin-trust-button" }, "Trust this folder");
  const note = el("span", { class: "plugin-trust-note" });
  button.addEventListener("click", () => {
    button.disabled = true;
    call("plugins.trust", { folder })
      .then(() => window.location.reload())
      .catch((error: unknown) => {
        button.disabled = false;
        note.textContent = error instanceof Error ? error.message : String(error);
      });
  });
  return el(
    "div",
    { class: "plugin-trust" },
    el("p", {}, `The plugin \`${plugin.plugin}\` draws this block with code the book brings. It runs once you trust `, el("code", {}, folder), "."),
    button,
    note,
    el("pre", { class: "plugin-source" }, el("code", {}, plugin.source)),
  );
}

function failure(plugin: PluginRender, message: string): HTMLElement {
  return el(
    "div",
    { class: "plugin-error" },
    el("p", {}, message),
    el("pre", { class: "plugin-source" }, el("code", {}, plugin.source)),
  );
}

async function keepStyleInside(node: HTMLElement, plugin: PluginRender, page: PluginPage, key: string): Promise<void> {
  const url = (await styleUrls(page.document_id)).get(plugin.plugin);
  if (url === undefined) return;
  const response = await fetch(url);
  if (!response.ok) return;
  const scope = `[data-block="${CSS.escape(key)}"]`;
  const sheet = await response.text();
  node.prepend(el("style", {}, `@scope (${scope}) {\n${sheet}\n}`));
  // The plugin's own sheet styles its pictures too, inside their shadow roots.
  for (const root of pictureRoots(node)) root.prepend(el("style", {}, sheet));
}

function pluginApi(node: HTMLElement, key: string): PluginApi {
  return {
    comment: (part) =>
      node.dispatchEvent(new CustomEvent("zenip-plugin-comment", { bubbles: true, detail: { block: key, part } })),
    // A thread is numbered on the page by its id's digits (c12 is 12).
    number: (comment) => (/^c\d+$/.test(comment) ? Number(comment.slice(1)) : undefined),
  };
}

// The labels of the parts each plugin block has, by the block's node: the place of a
// conversation on a part is named by them, also where the drawing does not show it.
const partLabels = new WeakMap<HTMLElement, Map<string, string>>();

export function setPluginPartLabels(block: HTMLElement, parts: PluginPart[]): void {
  partLabels.set(block, new Map(parts.map((part) => [part.key, part.label])));
}

export function pluginPartLabel(block: HTMLElement, part: string): string {
  return partLabels.get(block)?.get(part) ?? part;
}

// The parts of a drawing by their elements: everything carrying `data-zenip-part`, and in
// its SVG pictures what else their outline names a part, by its "id" or as a text in no
// marked group (svg_parts.ts).
function drawingParts(drawing: Element): Map<Element, string> {
  const parts = new Map<Element, string>();
  for (const part of drawing.querySelectorAll("[data-zenip-part]")) parts.set(part, part.getAttribute("data-zenip-part") ?? "");
  const pictures = pictureRoots(drawing).flatMap((root) => Array.from(root.children).filter((child) => child.localName === "svg"));
  for (const svg of [...drawing.querySelectorAll("svg"), ...pictures]) {
    if (svg.parentElement?.closest("svg") != null) continue;
    for (const [key, part] of svgParts(svg)) if (!parts.has(part)) parts.set(part, key);
  }
  return parts;
}

// The element of a block's drawing that shows the part of that name, if it shows it.
export function pluginPartNode(block: HTMLElement, part: string): Element | undefined {
  for (const [node, key] of drawingParts(block)) if (key === part) return node;
  return undefined;
}

// Every part of the drawing can be commented on: it takes the keyboard and a click,
// whenever the plugin draws it (also after its own redraws).
function partsClickable(host: HTMLElement, node: HTMLElement, api: PluginApi): void {
  let parts = new Map<Element, string>();
  const mark = (): void => {
    parts = drawingParts(host);
    for (const [part, key] of parts) {
      if (part.hasAttribute("tabindex")) continue;
      part.setAttribute("tabindex", "0");
      part.setAttribute("role", "button");
      part.setAttribute("aria-label", `Comment on ${pluginPartLabel(node, key)}`);
      keepPartStyle(part);
    }
  };
  // The innermost part the event happened in, below the marks of its conversations.
  const partOf = (target: EventTarget | null): Element | undefined => {
    if (!(target instanceof Element) || target.closest("[data-thread]") !== null) return undefined;
    for (let at: Element | null = target; at !== null && at !== host; at = at.parentElement) {
      if (parts.has(at)) return at;
    }
    return undefined;
  };
  // Inside a picture the event names the picture's host; the part is what it happened on.
  host.addEventListener("click", (event) => {
    const part = partOf(eventTarget(event));
    if (part !== undefined) api.comment(parts.get(part) ?? "");
  });
  host.addEventListener("keydown", (event) => {
    const part = partOf(eventTarget(event));
    if (event.key !== "Enter" || part === undefined || part !== eventTarget(event)) return;
    event.preventDefault();
    api.comment(parts.get(part) ?? "");
  });
  mark();
  new MutationObserver(mark).observe(host, { childList: true, subtree: true });
}

async function mountBrowserHalf(
  host: HTMLElement,
  plugin: PluginRender,
  url: string,
  page: PluginPage,
  key: string,
  api: PluginApi,
): Promise<void> {
  try {
    const module = (await import(/* @vite-ignore */ url)) as BrowserHalf;
    module.mount(host, { ...plugin, page: page.id, key }, api);
  } catch (error) {
    host.replaceChildren(failure(plugin, `the plugin \`${plugin.plugin}\` could not be drawn: ${(error as Error).message}`));
  }
}

// Fills `node` with the plugin block; work that waits (the module, the style) goes to `later`.
// Where a plugin block stands: the page of a book, or a message (no page: ""); on a page,
// the pictures of its drawings with their outlines, which name their parts.
export type PluginPage = Pick<PageView, "id" | "document_id"> & Partial<Pick<PageView, "diagrams">>;

export function pluginBlockNode(node: HTMLElement, plugin: PluginRender, page: PluginPage, key: string, later: (() => Promise<void>)[]): void {
  node.dataset["plugin"] = plugin.plugin;
  if (plugin.trust != null) {
    node.append(trustOffer(plugin, plugin.trust));
    return;
  }
  if (plugin.error != null) {
    node.append(failure(plugin, plugin.error));
    return;
  }
  const host = el("div", { class: "plugin-host" });
  if (plugin.html != null) host.append(cleanPluginHtml(plugin.html));
  node.append(host);
  // A part the plugin names itself is called as it says.
  const outlined = (page.diagrams ?? []).filter((picture) => picture.block === key).flatMap((picture) => picture.outline.nodes ?? []);
  setPluginPartLabels(node, [...outlined.map((part) => ({ key: part.key, label: part.label })), ...(plugin.parts ?? [])]);
  const api = pluginApi(node, key);
  partsClickable(host, node, api);
  for (const diagnostic of plugin.diagnostics ?? []) {
    const where = diagnostic.line == null ? "" : `line ${diagnostic.line}: `;
    node.append(el("p", { class: `plugin-diagnostic plugin-${diagnostic.severity}` }, where + diagnostic.message));
  }
  later.push(() => keepStyleInside(node, plugin, page, key).catch(() => undefined));
  const url = plugin.module;
  if (url != null) later.push(() => mountBrowserHalf(host, plugin, url, page, key, api));
}
