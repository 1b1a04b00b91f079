// The search box: Ctrl+K (Cmd+K) opens it over any screen. Every key asks the server's
// `search` (after a short pause), the hits come grouped as the server ranked them, with
// the matched words marked, and ended sessions told apart. Arrow keys move through the
// hits, Enter opens the page, block, diagram node or conversation, Escape closes.
import { call } from "../api";
import { el } from "../dom";
import { Latest } from "../latest";
import { inlineMarkdown } from "../inline_markdown";
import "./search.css";
import type { SearchHit, SearchResult, SnippetPart } from "../generated/records";
export type { SearchHit, SnippetPart } from "../generated/records";

export interface PaletteActions {
  go(path: string): void;
  openConversation(document: string, thread: string): void;
  // The document shown and its session: their hits rank above those of other books.
  shown(): { document?: string | undefined; session?: string | undefined };
}

const groupTitles: Record<string, string> = {
  pages: "Pages",
  nodes: "Diagram nodes",
  glossary: "Glossary",
  documents: "Documents and sessions",
  conversations: "Conversations",
};

function pagePath(document: string, page: string): string {
  return `/d/${encodeURIComponent(document)}/p/${page.split("/").map(encodeURIComponent).join("/")}`;
}

// After the page is drawn, the element the hit points at comes into view.
function revealWhenDrawn(selector: string): void {
  const started = Date.now();
  const look = (): void => {
    const target = document.querySelector<HTMLElement>(selector);
    if (target !== null) {
      target.scrollIntoView({ block: "center" });
      target.classList.add("search-target");
      window.setTimeout(() => target.classList.remove("search-target"), 2000);
      return;
    }
    if (Date.now() - started < 5000) window.setTimeout(look, 50);
  };
  look();
}

export function openHit(hit: SearchHit, actions: PaletteActions): void {
  if (hit.document == null) {
    if (hit.kind === "session" && hit.session != null) actions.go(`/s/${encodeURIComponent(hit.session)}`);
    return;
  }
  if (hit.kind === "conversation" && hit.comment != null) {
    actions.openConversation(hit.document, hit.comment);
    return;
  }
  if (hit.page == null) {
    actions.go(`/d/${encodeURIComponent(hit.document)}`);
    return;
  }
  actions.go(pagePath(hit.document, hit.page));
  if (hit.kind === "node" && hit.diagram != null) revealWhenDrawn(`#${CSS.escape(`diagram-${hit.diagram}`)}`);
  else if (hit.kind === "glossary" && hit.anchor != null) revealWhenDrawn(`#${CSS.escape(hit.anchor)}`);
  else if (hit.block != null) revealWhenDrawn(`[data-block="${CSS.escape(hit.block)}"]`);
}

function snippetNode(parts: SnippetPart[] | undefined): HTMLElement {
  const node = el("div", { class: "search-snippet" });
  for (const part of parts ?? []) node.append(part.hit === true ? el("mark", {}, part.text) : part.text);
  return node;
}

function hitNode(hit: SearchHit): HTMLElement {
  const place = [hit.page_title ?? hit.document_title, hit.session_title ?? hit.session].filter(
    (text): text is string => text != null && text !== "",
  );
  const node = el(
    "li",
    { class: `search-hit search-${hit.kind}`, role: "option", "data-kind": hit.kind },
    // A conversation's title is inline Markdown, as in the panel.
    el("div", { class: "search-title" }, ...(hit.comment != null ? inlineMarkdown(hit.title) : [hit.title])),
    snippetNode(hit.snippet),
    el("div", { class: "search-place" }, place.join(" · ")),
  );
  if (hit.ended === true) {
    node.classList.add("ended");
    node.querySelector(".search-title")?.append(el("span", { class: "search-badge" }, "ended"));
  }
  if (hit.hidden === true) node.classList.add("hidden-document");
  return node;
}

export class SearchPalette {
  readonly root: HTMLElement;
  private readonly input: HTMLInputElement;
  private readonly list: HTMLElement;
  private hits: SearchHit[] = [];
  private nodes: HTMLElement[] = [];
  private selected = -1;
  private readonly searches = new Latest();
  private timer: number | undefined;

  constructor(private readonly actions: PaletteActions) {
    this.input = el("input", {
      class: "ui-field search-input",
      type: "search",
      placeholder: "Search pages, diagrams, conversations…",
      "aria-label": "Search",
    });
    this.list = el("ul", { class: "search-results", role: "listbox" });
    this.root = el("div", { class: "search-palette", hidden: "" }, el("div", { class: "search-box" }, this.input, this.list));
    this.input.addEventListener("input", () => this.schedule());
    this.input.addEventListener("keydown", (event) => this.onKey(event));
    this.root.addEventListener("mousedown", (event) => {
      if (event.target === this.root) this.close();
    });
  }

  get isOpen(): boolean {
    return !this.root.hidden;
  }

  open(): void {
    this.root.hidden = false;
    this.input.focus();
    this.input.select();
  }

  close(): void {
    this.root.hidden = true;
  }

  private schedule(): void {
    window.clearTimeout(this.timer);
    this.timer = window.setTimeout(() => void this.search(), 120);
  }

  private async search(): Promise<void> {
    const latest = this.searches.begin();
    const query = this.input.value;
    let answer: SearchResult;
    try {
      const { document, session } = this.actions.shown();
      answer = await call("search", {
        query,
        limit: 8,
        ...(document === undefined ? {} : { document }),
        ...(session === undefined ? {} : { session }),
      });
    } catch {
      return;
    }
    if (!latest()) return;
    this.show(answer.hits, answer.counts);
  }

  private show(hits: SearchHit[], counts: Record<string, number>): void {
    this.hits = [];
    this.nodes = [];
    this.list.replaceChildren();
    const groups: string[] = [];
    for (const hit of hits) if (!groups.includes(hit.group)) groups.push(hit.group);
    for (const group of groups) {
      const title = `${groupTitles[group] ?? group} (${counts[group] ?? 0})`;
      this.list.append(el("li", { class: "search-group", "data-group": group }, title));
      for (const hit of hits.filter((candidate) => candidate.group === group)) {
        const node = hitNode(hit);
        const index = this.hits.length;
        node.addEventListener("mousedown", (event) => {
          event.preventDefault();
          this.choose(index);
        });
        this.hits.push(hit);
        this.nodes.push(node);
        this.list.append(node);
      }
    }
    if (hits.length === 0 && this.input.value.trim() !== "") {
      this.list.append(el("li", { class: "search-empty" }, "Nothing found"));
    }
    this.select(this.hits.length > 0 ? 0 : -1);
  }

  private select(index: number): void {
    this.nodes[this.selected]?.classList.remove("selected");
    this.selected = index;
    const node = this.nodes[index];
    if (node === undefined) return;
    node.classList.add("selected");
    node.scrollIntoView({ block: "nearest" });
  }

  private choose(index: number): void {
    const hit = this.hits[index];
    if (hit === undefined) return;
    this.close();
    openHit(hit, this.actions);
  }

  private onKey(event: KeyboardEvent): void {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (this.hits.length === 0) return;
      const step = event.key === "ArrowDown" ? 1 : -1;
      this.select((this.selected + step + this.hits.length) % this.hits.length);
    } else if (event.key === "Enter") {
      event.preventDefault();
      this.choose(this.selected);
    } else if (event.key === "Escape") {
      event.preventDefault();
      this.close();
    }
  }
}

// One palette for the whole application, opened with Ctrl+K or Cmd+K.
export function installSearchPalette(actions: PaletteActions): SearchPalette {
  const palette = new SearchPalette(actions);
  document.body.append(palette.root);
  document.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "k") {
      event.preventDefault();
      if (palette.isOpen) palette.close();
      else palette.open();
    }
  });
  return palette;
}
