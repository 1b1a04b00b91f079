// One page of a book: its front matter properties and task progress above the blocks,
// each block's HTML as the server rendered and sanitized it, diagrams drawn in place,
// code coloured with a copy button. Everything else is built from text nodes.
import { chipLinks } from "../links/link_cards";
import type { DiagramEntry, PageBlock, PageView, PropertyEntry } from "../generated/records";
import { diagramPlace, draw } from "../diagrams";
import { el } from "../dom";
import { dressCode, dressLinks } from "./block_dress";
import { mediaPlayers } from "./media_block";
import { giveCodeLines, linkMarkReferences } from "./code_marks";
import { diagramLegend } from "./diagram_legend";
import type { MarkNumbers } from "./code_marks";
import type { QuestionsBlock } from "../questions/form";
import { pageQuestionsBlock } from "../questions/blocks";
import { openConversation } from "../comments/conversations";
import { threadNameNode } from "../comments/thread_names";
import { figmaBlockNode } from "./figma_block";
import { pagePullsNode, pullBlockNode } from "../github/pull_card";
import { queueBlockNode } from "../queues/queue_block";
import { setupBlockNode } from "../tour/setup_block";
import { httpCardNode } from "../requests/http_card";
import { embedBlockNode, viewBlockNode } from "./live_blocks";
import { builtinKinds, pluginBlockNode } from "../plugins/plugin_block";
import { archivePage, chooseTemplate, deletePage, revealPage, restorePage, subPageOfSelection, unlinkPage } from "./page_steps";
import type { StepHost } from "./page_steps";
import { movePageTo } from "./move_dialog";
import { placeSelectionBar, selectionBar } from "../selection_bar";
import { setGuardedHtml } from "../pictures";
import { joinHtmlRuns } from "./html_runs";

function propertyText(value: unknown): string {
  if (Array.isArray(value)) return value.map(propertyText).join(", ");
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return JSON.stringify(value);
}

// A property that names a conversation of the document (a review's `Conversation: c5`)
// shows it by its name, leading to it; the value as written is what editing starts from.
function propertyValueNode(property: PropertyEntry, document: string): HTMLElement {
  const text = propertyText(property.value);
  const value = el("dd", { "data-value": text });
  if (property.name.toLowerCase() !== "conversation" || !/^c\d+$/.test(text)) {
    value.textContent = text;
    return value;
  }
  value.append(el("a", { class: "property-thread", href: `/d/${encodeURIComponent(document)}/c/${encodeURIComponent(text)}` }, threadNameNode(document, text)));
  return value;
}

// Drawn for every page that can take properties, so the human can add the first one.
function propertiesOf(properties: PropertyEntry[] | undefined, page: string, document: string): HTMLElement | null {
  if (page.startsWith("archive/") && (properties === undefined || properties.length === 0)) return null;
  const rows = (properties ?? []).map((property) =>
    el("div", { class: "property", "data-name": property.name }, el("dt", {}, property.name), propertyValueNode(property, document)),
  );
  return el("dl", { class: "page-properties", "data-empty": String(rows.length === 0) }, ...rows);
}

function progressOf(page: PageView): HTMLElement | null {
  const progress = page.progress;
  if (progress == null || progress.total === 0) return null;
  const meter = el("progress", { max: String(progress.total), value: String(progress.done) });
  return el(
    "div",
    { class: "page-progress" },
    meter,
    el("span", {}, `${progress.done} of ${progress.total} tasks done`),
  );
}

// A diagram file linked from a page is reached as "#figure-" and a slug of its path.
export function figureSlug(path: string): string {
  return path
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

function blockNode(
  block: PageBlock,
  page: PageView,
  diagrams: Map<string, DiagramEntry>,
  later: (() => Promise<void>)[],
  marks: MarkNumbers,
): HTMLElement {
  const node = el("div", { class: `block block-${block.kind}`, "data-block": block.key });
  // A block's own id (a questions block's `id: plan`) names it too, as waits do.
  if (block.id != null) node.dataset["blockId"] = block.id;
  const plugin = block.plugin;
  if (plugin?.plugin === "questions" && plugin.lang === "questions" && plugin.data !== undefined && plugin.data !== null) {
    node.append(
      pageQuestionsBlock(plugin.data as unknown as QuestionsBlock, plugin.source, {
        document: page.document_id,
        page: page.id,
        block: block.key,
        reload: () => window.location.reload(),
      }),
    );
    return node;
  }
  if (block.plugin?.plugin === "queue") {
    queueBlockNode(node, block.plugin, page.document_id, openConversation);
    return node;
  }
  if (block.plugin?.plugin === "github") {
    node.dataset["block"] = block.key;
    pullBlockNode(node, block.plugin, page.document_id, page.id, openConversation);
    return node;
  }
  if (block.plugin?.plugin === "embed") {
    embedBlockNode(node, block.plugin, { document: page.document_id, page: page.id });
    return node;
  }
  if (block.plugin?.plugin === "setup" && setupBlockNode(node, block.plugin)) return node;
  if (block.plugin?.plugin === "view") {
    viewBlockNode(node, block.plugin, { document: page.document_id, page: page.id, block: block.key });
    return node;
  }
  if (block.plugin?.plugin === "figma") {
    figmaBlockNode(node, block.plugin);
    return node;
  }
  if (block.plugin?.plugin === "http" && block.plugin.lang === "http") {
    httpCardNode(node, block.plugin, { document: page.document_id, page: page.id, block: block.key });
    return node;
  }
  if (plugin != null && !builtinKinds.has(plugin.plugin)) {
    pluginBlockNode(node, plugin, page, block.key, later);
    return node;
  }
  if (block.diagram != null) {
    const diagram = diagrams.get(block.diagram);
    if (diagram === undefined) return node;
    const figure = `figure-${figureSlug(diagram.id)}`;
    node.id = diagram.format === "mermaid" ? `diagram-${diagram.id}` : figure;
    const source = { format: diagram.format, source: diagram.source, title: diagram.title, pageLine: diagram.line };
    const place = diagramPlace(source);
    // A Mermaid file's figure keeps the id search reveals it by; the page's links to the
    // file lead to its figure through this mark.
    if (diagram.path != null && node.id !== figure) node.append(el("span", { class: "figure-mark", id: figure }));
    node.append(place, el("div", { class: "diagram-title" }, diagram.title));
    // The legend shows once the diagram stands drawn, in its corner.
    const legend = diagramLegend(diagram.outline.legend);
    later.push(() =>
      draw(source, place).then(() => {
        if (legend !== null) (place.querySelector(".diagram-frame") ?? place).appendChild(legend);
      }),
    );
    return node;
  }
  // A built-in block drawn by the pages themselves (progress_block.ts).
  if (block.plugin?.plugin === "progress") node.dataset["progress"] = block.text;
  if (block.html !== undefined) {
    // The server's sanitized HTML of the block, inserted as it came.
    setGuardedHtml(node, block.html);
    giveCodeLines(node, block.code_lines);
    dressLinks(node);
    chipLinks(node);
    if (block.kind === "code" || node.querySelector("pre > code") !== null) dressCode(node, marks);
    if (block.kind === "audio" || block.kind === "video") mediaPlayers(node, block.kind, block.poster ?? undefined);
    if (block.kind === "image" && block.checksum != null) versionPictures(node, block.checksum);
  }
  return node;
}

// A picture whose file was replaced under the same name is drawn anew on the open page:
// its address carries the file's checksum, so the picture loaded under the old one is
// not taken for it (the server reads only the path).
function versionPictures(node: HTMLElement, checksum: string): void {
  for (const image of node.querySelectorAll("img")) {
    const source = image.getAttribute("src") ?? "";
    if (!source.startsWith("/api/file/")) continue;
    image.setAttribute("src", `${source}${source.includes("?") ? "&" : "?"}v=${encodeURIComponent(checksum)}`);
  }
}

// The joined HTML of a run of blocks (html_runs.ts), dressed as a block's own.
function fillHtml(node: HTMLElement, html: string): void {
  setGuardedHtml(node, html);
  dressLinks(node);
  chipLinks(node);
}

// Each task list's progress beside the heading of its section.
function markChecklists(content: HTMLElement, page: PageView): void {
  for (const list of page.checklists ?? []) {
    if (list.total === 0) continue;
    const block = Array.from(content.children).find(
      (node) => node instanceof HTMLElement && node.dataset["block"] === list.key,
    );
    const heading = block?.querySelector("h1, h2, h3, h4, h5, h6");
    if (heading === null || heading === undefined) continue;
    const state = list.done === list.total ? "done" : "open";
    heading.appendChild(el("span", { class: "checklist-progress", "data-state": state }, `${list.done}/${list.total}`));
  }
}

export interface DrawnPage {
  node: HTMLElement;
  // Draws the diagrams; resolves once all are drawn or failed.
  finish(): Promise<void>;
}

export function drawPage(page: PageView): DrawnPage {
  const diagrams = new Map(page.diagrams.map((diagram) => [diagram.id, diagram]));
  const later: (() => Promise<void>)[] = [];
  const marks: MarkNumbers = { next: 1 };
  const nodes = page.blocks.map((block) => blockNode(block, page, diagrams, later, marks));
  const content = el("div", { class: "page-content" }, ...joinHtmlRuns(page.blocks, nodes, fillHtml));
  linkMarkReferences(content, marks.next - 1);
  markChecklists(content, page);
  // The properties stand under the page's title.
  const properties = propertiesOf(page.properties, page.id, page.document_id);
  const title = content.firstElementChild;
  if (properties !== null && title instanceof HTMLElement && title.querySelector(":scope > h1") !== null) title.after(properties);
  const node = el(
    "article",
    { class: "page", "data-page": page.id },
    properties?.parentElement === null ? properties : null,
    pagePullsNode(page.pulls, page.document_id, page.id, openConversation),
    progressOf(page),
    content,
  );
  return {
    node,
    finish: async () => {
      await Promise.all(later.map((job) => job()));
    },
  };
}

// The page's own menu: a book page can take a template, move to another folder or go
// to the archive; an
// archived page can come back or be deleted; a page that shows an outside file names
// it and can reveal it or be unlinked.
export function pageMenu(page: string, host: StepHost, fileLabel?: string | null): HTMLElement {
  const item = (label: string, act: () => void): HTMLButtonElement => {
    const button = el("button", { type: "button", class: "ui-button page-step", "data-step": label }, label);
    button.addEventListener("click", act);
    return button;
  };
  const items = page.startsWith("archive/")
    ? [item("Restore", () => void restorePage(host, page)), item("Delete…", () => void deletePage(host, page))]
    : fileLabel != null
      ? [
          el("span", { class: "linked-file", title: "The file this page shows" }, fileLabel),
          item("Reveal", () => void revealPage(host, page)),
          item("Unlink", () => void unlinkPage(host, page)),
        ]
      : [
          item("Apply template…", () => void chooseTemplate(host, page)),
          item("Move…", () => void movePageTo(host, page)),
          item("Archive", () => void archivePage(host, page)),
        ];
  return el("div", { class: "page-menu", role: "toolbar", "aria-label": "Page" }, ...items);
}

// The heading slug of the block a node stands in, for the link back to the selection.
function anchorOf(node: Node | null): string | undefined {
  const element = node instanceof Element ? node : node?.parentElement;
  const block = element?.closest<HTMLElement>("[data-block]");
  const key = block?.dataset["block"];
  if (key === undefined) return undefined;
  const slash = key.lastIndexOf("/");
  const slug = slash < 0 ? key : key.slice(0, slash);
  return slug === "" ? undefined : slug;
}

// Selected words of the page offer "Make a sub page".
export function selectionStep(slot: HTMLElement, host: StepHost): void {
  const button = el("button", { type: "button", class: "ui-button subpage-step" }, "Make a sub page");
  let chosen: { quote: string; anchor: string | undefined } | undefined;
  button.addEventListener("mousedown", (event) => event.preventDefault());
  button.addEventListener("click", () => {
    button.remove();
    if (chosen !== undefined) void subPageOfSelection(host, chosen.quote, chosen.anchor);
  });
  slot.addEventListener("mouseup", () => {
    window.setTimeout(() => {
      const selection = window.getSelection();
      const text = selection?.toString() ?? "";
      if (selection === null || selection.rangeCount === 0 || text.trim() === "" || host.currentPage()?.startsWith("archive/")) {
        button.remove();
        return;
      }
      const range = selection.getRangeAt(0);
      if (!slot.contains(range.commonAncestorContainer)) return;
      chosen = { quote: text, anchor: anchorOf(range.startContainer) };
      selectionBar().append(button);
      placeSelectionBar(range.getBoundingClientRect());
    }, 0);
  });
}
