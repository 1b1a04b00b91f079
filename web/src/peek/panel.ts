// The peek beside a conversation: a file of a project a message points at, as the working
// tree holds it or as a commit does, with the folders above it, "large" or "binary" said
// plainly instead of the text. A branch menu (the current branch first) shows the same
// file on another branch or worktree; a
// `branch:` link of a page opens the peek there; "Open in …" opens the file in the
// project's editor at the line.
import { call } from "../api";
import { el } from "../dom";
import { Latest } from "../latest";
import "./peek.css";
import type { FilePeek, FolderListing, PeekPlace, PeekShown, PeekState } from "../generated/records";
export type { FilePeek, FolderEntry, FolderListing } from "../generated/records";

const withheldText: Record<string, string> = {
  folder: "This is the project's folder: pick a file below.",
  large: "This file is large (over 1 MiB); zenip does not show it here.",
  binary: "This file is binary; zenip does not show it here.",
};

function sizeText(size: number): string {
  if (size < 1024) return `${size} bytes`;
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} KiB`;
  return `${(size / 1024 / 1024).toFixed(1)} MiB`;
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1) || path;
}

// The peek as the reading place keeps it is the record PeekState: the conversation it
// was opened from, the places it was opened on and which of them, the file shown
// (another one after a pick in its folders, or another branch), and the failure it
// showed. `blink`: whether the place is lit when shown; a place brought back is not.
// Brought back: its places and the one it was opened on, the index kept within them.
function restorable(state: PeekState): { places: PeekPlace[]; index: number; shown: PeekShown; atPlace: boolean } {
  const places = state.places ?? [];
  const index = state.index ?? 0;
  return { places, index: index < places.length ? index : 0, shown: state.shown, atPlace: state.atPlace === true };
}

// Where in a file the peek opens: `line` is where the editor opens it and, with
// `lastLine`, the lines marked; `at` the commit whose version is shown (none: the working
// tree); `comment` the conversation whose message named the file.
export interface FilePlace {
  line?: number | undefined;
  lastLine?: number | undefined;
  at?: string | undefined;
  comment?: string | undefined;
}

// Said on the window when the peek opens or closes: what stands beside a conversation
// changed (the focus views follow it).
export const peekToggled = "zenip-peek-toggled";
// Said just before: what stands beside the peek can note where it is while the window
// still shows it as it was.
export const peekToggling = "zenip-peek-toggling";

export class PeekPanel {
  readonly root: HTMLElement;
  private readonly title = el("div", { class: "peek-title" });
  private readonly branchMenu = el("select", { class: "ui-select peek-branches", "aria-label": "Branch" });
  private readonly editorButton = el("button", { type: "button", class: "ui-button peek-editor", hidden: "" });
  private readonly status = el("p", { class: "peek-status", role: "status" });
  private readonly folders = el("div", { class: "peek-folders" });
  private readonly content = el("div", { class: "peek-content" });
  private shown: FilePeek | undefined;
  // The place's first line, where the editor opens the file, and its last, when the
  // place is a range of lines: the lines between are marked and brought into view.
  private line: number | undefined;
  private lastLine: number | undefined;
  // The file or link shown is the last asked for: one still on its way when another was
  // asked for, or when the panel closed, is not drawn.
  private readonly loads = new Latest();
  // Where the peek was opened from, and what it shows or is about to show.
  private origin: { comment: string; places: PeekPlace[]; index: number } | undefined;
  private target: PeekShown | undefined;

  constructor() {
    const close = el("button", { type: "button", class: "ui-button peek-close", "aria-label": "Close the peek" }, "×");
    close.addEventListener("click", () => this.close());
    this.branchMenu.addEventListener("change", () => void this.switchBranch(this.branchMenu.value));
    this.editorButton.addEventListener("click", () => void this.openInEditor());
    this.root = el(
      "aside",
      { class: "peek-panel", hidden: "" },
      el("header", { class: "peek-header" }, this.title, close),
      el("div", { class: "peek-tools" }, this.branchMenu, this.editorButton),
      this.status,
      this.folders,
      this.content,
    );
  }

  close(): void {
    // A file still on its way does not open the panel again once it comes.
    this.loads.invalidate();
    this.setShown(false);
    this.shown = undefined;
    this.origin = undefined;
    this.target = undefined;
  }

  // Shows a file of a project at a place of it.
  async openFile(root: string, path: string, place: FilePlace = {}): Promise<void> {
    const { line, lastLine, at, comment } = place;
    this.line = line;
    this.lastLine = lastLine;
    // The place keeps its last line too: brought back, the peek lights the same lines.
    const lines = { ...(line === undefined ? {} : { line }), ...(line === undefined || lastLine === undefined ? {} : { lastLine }) };
    this.origin = comment === undefined ? undefined : { comment, places: [{ root, path, ...lines }], index: 0 };
    this.target = { kind: "file", root, path, ...(at === undefined ? {} : { at }) };
    await this.load(() => call("peek.file", { root, path, ...(at === undefined ? {} : { at }) }), root);
  }

  // What the peek shows for the conversation `comment`; none when it is closed or was
  // opened from elsewhere.
  state(comment: string): PeekState | undefined {
    const origin = this.origin;
    const target = this.target;
    if (this.root.hidden || origin === undefined || target === undefined || origin.comment !== comment) return undefined;
    const place = origin.places[origin.index];
    const atPlace = place !== undefined && place.root === target.root && place.path === target.path && target.branch == null;
    const error = this.status.textContent;
    return { ...origin, shown: target, atPlace, blink: false, ...(error === "" ? {} : { error }) };
  }

  // Shows the peek a reading place left beside the conversation `comment`; anything
  // else than a peek of these pages opened from it is passed over.
  restore(kept: PeekState, comment: string): void {
    if (kept.comment !== comment) return;
    const state = restorable(kept);
    const shown = state.shown;
    this.origin = { comment, places: state.places, index: state.index };
    this.target = shown;
    const place = state.atPlace ? state.places[state.index] : undefined;
    this.line = place?.line ?? undefined;
    this.lastLine = place?.line == null ? undefined : (place.lastLine ?? undefined);
    const branch = shown.branch;
    if (branch != null) {
      void this.load(() => call("peek.switch", { root: shown.root, path: shown.path, branch }), shown.root);
    } else {
      void this.load(() => call("peek.file", { root: shown.root, path: shown.path, ...(shown.at == null ? {} : { at: shown.at }) }), shown.root);
    }
  }

  // Shows a peek the server sent ready-made.
  showPeek(peek: FilePeek, line?: number): void {
    this.line = line;
    this.lastLine = undefined;
    this.draw(peek);
    void this.loadBranches(peek.root);
  }

  async openLink(document: string, link: string): Promise<void> {
    this.line = undefined;
    this.lastLine = undefined;
    const latest = this.loads.begin();
    this.setShown(true);
    this.status.textContent = "";
    try {
      const found = await call("peek.link", { document, link, open: true });
      if (!latest()) return;
      if (found.file == null) {
        this.status.textContent = `${link} names no branch of ${found.repo}`;
        return;
      }
      this.draw(found.file);
      await this.loadBranches(found.file.root, found.branch ?? undefined);
    } catch (error) {
      if (latest()) this.status.textContent = error instanceof Error ? error.message : String(error);
    }
  }

  // `branchesOf`: the project whose branches the menu lists, also when the file cannot be
  // shown, so that the human can look for it on another branch.
  private async load(fetchPeek: () => Promise<FilePeek>, branchesOf?: string): Promise<void> {
    const latest = this.loads.begin();
    this.setShown(true);
    this.status.textContent = "";
    try {
      const peek = await fetchPeek();
      if (!latest()) return;
      this.draw(peek);
      if (branchesOf !== undefined) await this.loadBranches(peek.root);
    } catch (error) {
      if (!latest()) return;
      this.status.textContent = error instanceof Error ? error.message : String(error);
      if (branchesOf !== undefined) await this.loadBranches(branchesOf);
    }
  }

  private setShown(shown: boolean): void {
    if (this.root.hidden === !shown) return;
    window.dispatchEvent(new Event(peekToggling));
    this.root.hidden = !shown;
    this.followSessionRow(shown);
    window.dispatchEvent(new Event(peekToggled));
  }

  private stopFollowing: (() => void) | undefined;

  // While shown, the peek's top follows the end of the session's row above the page
  // (its steps, "Start an agent…"), up to the title bar as the page scrolls it away.
  private followSessionRow(shown: boolean): void {
    this.stopFollowing?.();
    this.stopFollowing = undefined;
    if (!shown) return;
    const place = (): void => {
      const end = sessionRowEnd();
      if (end === undefined) this.root.style.removeProperty("--peek-top");
      else this.root.style.setProperty("--peek-top", `${end}px`);
    };
    const head = document.getElementById("session-head");
    const resized = new ResizeObserver(place);
    if (head !== null) resized.observe(head);
    resized.observe(document.documentElement);
    window.addEventListener("scroll", place, { passive: true });
    this.stopFollowing = () => {
      resized.disconnect();
      window.removeEventListener("scroll", place);
    };
    place();
  }

  private draw(peek: FilePeek): void {
    this.shown = peek;
    this.setShown(true);
    this.root.dataset["path"] = peek.path;
    this.title.replaceChildren(
      el("span", { class: "peek-name" }, nameOf(peek.path)),
      el("span", { class: "peek-size" }, peek.withheld === "folder" ? "" : sizeText(peek.size)),
    );
    if (peek.branch != null) this.title.append(el("span", { class: "peek-on-branch" }, `on ${peek.branch}`));
    else if (peek.at != null) this.title.append(el("span", { class: "peek-at-commit" }, `at ${peek.at.slice(0, 7)}`));
    this.folders.replaceChildren(...peek.folders.map((listing) => this.listingNode(listing, peek)));
    if (peek.withheld != null) {
      this.content.replaceChildren(el("p", { class: `peek-withheld peek-${peek.withheld}` }, withheldText[peek.withheld]));
    } else {
      this.content.replaceChildren(el("pre", { class: "peek-text" }, this.textNode(peek.text ?? "")));
      if (this.line !== undefined) this.content.dataset["line"] = String(this.line);
      else delete this.content.dataset["line"];
      this.showMarkedLines();
    }
    void this.loadEditor(peek.kind);
  }

  // The marked lines stand in the middle of the room the peek's heading leaves (it stays
  // stuck at the panel's top with its ×): only the panel scrolls, never the window or
  // what holds the peek, which moved the page and the conversation beside it.
  private showMarkedLines(): void {
    const marked = Array.from(this.content.querySelectorAll<HTMLElement>(".peek-line-marked"));
    const first = marked[0];
    const last = marked.at(-1);
    if (first === undefined || last === undefined) return;
    const frame = this.root.getBoundingClientRect();
    const head = this.root.querySelector(".peek-header")?.getBoundingClientRect();
    const top = Math.max(frame.top + this.root.clientTop, head?.bottom ?? 0);
    const bottom = frame.top + this.root.clientTop + this.root.clientHeight;
    const lines = { top: first.getBoundingClientRect().top, bottom: last.getBoundingClientRect().bottom };
    // Taller than the room, the lines show from their first.
    const shift = lines.bottom - lines.top > bottom - top ? lines.top - top : (lines.top + lines.bottom) / 2 - (top + bottom) / 2;
    this.root.scrollTop += shift;
  }

  // The file's text, one element a line, the place's lines marked.
  private textNode(text: string): HTMLElement {
    const code = el("code", {});
    const first = this.line;
    if (first === undefined) {
      code.textContent = text;
      return code;
    }
    const last = Math.max(first, this.lastLine ?? first);
    text.split("\n").forEach((line, index) => {
      const number = index + 1;
      if (index > 0) code.append("\n");
      const node = el("span", { class: "peek-line", "data-line": String(number) }, line);
      if (number >= first && number <= last) node.classList.add("peek-line-marked");
      code.append(node);
    });
    return code;
  }

  private listingNode(listing: FolderListing, peek: FilePeek): HTMLElement {
    const list = el("ul", { class: "peek-listing", "data-dir": listing.dir });
    for (const entry of listing.entries) {
      const path = `${listing.dir.replace(/\/$/, "")}/${entry.name}`;
      const item = el("li", { class: entry.folder ? "peek-entry peek-folder" : "peek-entry peek-file" }, entry.name);
      if (path === peek.path) item.classList.add("current");
      if (!entry.folder) {
        item.addEventListener("click", () => {
          this.line = undefined;
          this.lastLine = undefined;
          this.target = { kind: "file", root: peek.root, path, ...(peek.branch == null ? {} : { branch: peek.branch }), ...(peek.at == null ? {} : { at: peek.at }) };
          void this.load(() => call("peek.file", { root: peek.root, path, at: peek.at }));
        });
      }
      list.append(item);
    }
    if ((listing.more ?? 0) > 0) list.append(el("li", { class: "peek-more" }, `${listing.more} more`));
    return el("details", { class: "peek-folder-block" }, el("summary", {}, listing.dir), list);
  }

  private async loadBranches(root: string, selected?: string): Promise<void> {
    try {
      const list = await call("peek.branches", { root });
      this.branchMenu.replaceChildren(
        ...list.branches.map((branch) =>
          el(
            "option",
            { value: branch.name },
            branch.worktree == null || branch.worktree === list.root ? branch.name : `${branch.name} (worktree)`,
          ),
        ),
      );
      // A file shown as a commit holds it: the branch at that commit, else the commit itself.
      const at = this.shown?.branch == null ? this.shown?.at : undefined;
      const atBranch = at == null ? undefined : list.branches.find((branch) => branch.commit === at)?.name;
      if (at != null && atBranch === undefined && selected === undefined) {
        this.branchMenu.prepend(el("option", { value: "", class: "peek-commit-choice" }, `commit ${at.slice(0, 7)}`));
      }
      this.branchMenu.value = selected ?? this.shown?.branch ?? (at == null ? undefined : (atBranch ?? "")) ?? list.current ?? list.branches[0]?.name ?? "";
      this.branchMenu.hidden = list.branches.length === 0;
    } catch {
      this.branchMenu.hidden = true;
    }
  }

  // The file asked for is the one looked for on the branch, also when it could not be
  // shown here (a file only that branch holds): the file drawn last may be another.
  private async switchBranch(branch: string): Promise<void> {
    const asked = this.target ?? this.shown;
    if (asked === undefined || branch === "") return;
    const { root, path } = asked;
    this.target = { kind: "file", root, path, branch };
    await this.load(() => call("peek.switch", { root, path, branch }));
  }

  private async loadEditor(kind: string): Promise<void> {
    try {
      const editor = await call("editor.info", { kind });
      if (editor == null) {
        this.editorButton.hidden = true;
        return;
      }
      const icon = editor.icon == null ? null : el("img", { class: "peek-editor-icon", src: editor.icon, alt: "" });
      this.editorButton.replaceChildren(`Open in ${editor.name}`);
      if (icon !== null) this.editorButton.prepend(icon);
      this.editorButton.dataset["editor"] = editor.name;
      this.editorButton.hidden = false;
    } catch {
      this.editorButton.hidden = true;
    }
  }

  private async openInEditor(): Promise<void> {
    const shown = this.shown;
    if (shown === undefined) return;
    try {
      await call("editor.open", { root: shown.root, path: shown.path, line: this.line });
      this.status.textContent = "";
    } catch (error) {
      this.status.textContent = error instanceof Error ? error.message : String(error);
    }
  }
}

// Where the session's row above the page ends on screen, while it shows below the title
// bar beside the page; none where the conversations stand as a sheet over the window
// (it covers the row) or the row is scrolled away.
const besidePage = window.matchMedia("(min-width: 860px)");
function sessionRowEnd(): number | undefined {
  const head = document.getElementById("session-head");
  const bar = document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0;
  if (!besidePage.matches || head === null || head.hidden) return undefined;
  const end = head.getBoundingClientRect().bottom;
  return end > bar ? Math.round(end) : undefined;
}

let panel: PeekPanel | undefined;

// The one peek panel of the application, made on first use.
export function peekPanel(): PeekPanel {
  if (panel === undefined) {
    panel = new PeekPanel();
    document.body.append(panel.root);
  }
  return panel;
}

// The peek opened from the conversation `comment`, if one is; none is made for asking.
export function peekStateOf(comment: string): PeekState | undefined {
  return panel?.state(comment);
}

// A click on a `branch:` link of a page opens the peek there.
export function installBranchLinks(documentOf: () => string | undefined): void {
  document.addEventListener(
    "click",
    (event) => {
      const link = event.target instanceof Element ? event.target.closest("a[href^='branch:']") : null;
      if (!(link instanceof HTMLAnchorElement)) return;
      const document = documentOf();
      if (document === undefined) return;
      event.preventDefault();
      void peekPanel().openLink(document, link.getAttribute("href") ?? "");
    },
    true,
  );
}
