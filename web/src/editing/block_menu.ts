// The block menu of the page editor: a "/" typed at the start of an empty line offers
// the blocks a page can hold, the system's own and those the book's plugins draw, each
// with its title and summary in the list and, beside it, what it is for and what it
// looks like: a plugin's block is drawn by the plugin itself from its example (or the
// first such block of the book) through `plugin.preview`. The words after the "/"
// narrow the list; arrows, Enter and a click choose, Escape closes, and the chosen
// block replaces the "/" line.
import { call } from "../api";
import { el } from "../dom";
import { Latest } from "../latest";
import { pluginBlockNode } from "../plugins/plugin_block";
import "./block_menu.css";
import type { PluginListEntry, PluginRender } from "../generated/records";

interface MenuEntry {
  title: string;
  summary: string;
  usage?: string;
  // A plugin's fence, drawn by `plugin.preview`; the system's blocks show their text.
  fence?: string;
  // The block's text; `caret` is where the caret goes in it.
  text: string;
  caret: number;
}

export interface MenuEditor {
  document: string;
  page: string;
  root: HTMLElement;
  text: HTMLTextAreaElement;
}

// A block whose caret stands where `|` is written.
function own(title: string, summary: string, template: string): MenuEntry {
  const caret = template.indexOf("|");
  return { title, summary, text: template.replace("|", ""), caret };
}

const ownBlocks: MenuEntry[] = [
  own("Heading 1", "A title of a section", "# |"),
  own("Heading 2", "A sub section", "## |"),
  own("Heading 3", "A smaller heading", "### |"),
  own("Task", "A box to tick", "- [ ] |"),
  own("Bulleted list", "Items in no order", "- |"),
  own("Numbered list", "Items in order", "1. |"),
  own("Toggle", "A summary that folds what stands below it", "<details>\n<summary>|</summary>\n\n</details>"),
  own("Quote", "Words from elsewhere", "> |"),
  own("Code", "Code as it is written", "```\n|\n```"),
  own("Table", "Rows and columns", "| Column | Column |\n| --- | --- |\n| | |"),
  own("Mermaid diagram", "A flow chart, a sequence, a state machine", "```mermaid\nflowchart LR\n  a[|Start] --> b[End]\n```"),
];

// The blocks of the plugins the book draws with: the `[[blocks]]` entries, and a fence
// of a plugin of the book without one by its word alone.
export function pluginEntries(plugins: PluginListEntry[]): MenuEntry[] {
  const entries: MenuEntry[] = [];
  for (const plugin of plugins) {
    const specs = plugin.blocks ?? [];
    const fences = plugin.origin === "builtin" ? specs.map((spec) => spec.fence) : [...(plugin.fences ?? [])];
    for (const spec of specs) if (!fences.includes(spec.fence)) fences.push(spec.fence);
    for (const fence of fences) {
      const spec = specs.find((candidate) => candidate.fence === fence);
      const body = spec?.example ?? "";
      const opening = "```" + fence + "\n";
      entries.push({
        title: spec?.title ?? fence,
        summary: spec?.summary ?? plugin.description ?? "",
        ...(spec?.usage == null ? {} : { usage: spec.usage }),
        ...(plugin.origin === "builtin" ? {} : { fence }),
        text: opening + (body === "" || body.endsWith("\n") ? body : body + "\n") + "```",
        caret: opening.length,
      });
    }
  }
  return entries;
}

// Whether the line starting at `start` stands inside a fenced code block, where a "/"
// begins a path, not a block.
function insideFence(text: string, start: number): boolean {
  let open = false;
  for (const line of text.slice(0, start).split("\n")) if (/^\s*(```|~~~)/.test(line)) open = !open;
  return open;
}

// The "/" line at the caret and the words typed after it; none when the caret is elsewhere.
export function slashLine(text: string, caret: number): { start: number; end: number; filter: string } | undefined {
  const start = text.lastIndexOf("\n", caret - 1) + 1;
  const next = text.indexOf("\n", caret);
  const end = next === -1 ? text.length : next;
  if (caret !== end) return undefined;
  const typed = /^\/([\p{L}\p{N} _-]*)$/u.exec(text.slice(start, end));
  if (typed === null || insideFence(text, start)) return undefined;
  return { start, end, filter: (typed[1] ?? "").trim().toLowerCase() };
}

const matches = (entry: MenuEntry, filter: string): boolean =>
  filter === "" || entry.title.toLowerCase().includes(filter) || (entry.fence ?? "").toLowerCase().includes(filter);

interface OpenMenu {
  node: HTMLElement;
  list: HTMLElement;
  side: HTMLElement;
  shown: MenuEntry[];
  chosen: number;
  line: { start: number; end: number };
}

export function attachBlockMenu(editor: MenuEditor): void {
  let entries: Promise<MenuEntry[]> | undefined;
  let open: OpenMenu | undefined;
  const previews = new Map<string, Promise<PluginRender>>();
  // Which drawing of the preview is the latest: a slower answer for an entry left meanwhile is dropped.
  const drawings = new Latest();

  const allEntries = (): Promise<MenuEntry[]> =>
    (entries ??= call("plugin.list", { document: editor.document })
      .then((answer) => [...ownBlocks, ...pluginEntries(answer.plugins)])
      .catch(() => ownBlocks));

  const close = (): void => {
    open?.node.remove();
    open = undefined;
    editor.text.removeAttribute("aria-activedescendant");
  };

  const drawPreview = (menu: OpenMenu, entry: MenuEntry): void => {
    const usage = el("p", { class: "block-menu-usage" }, entry.usage ?? entry.summary);
    const picture = el("div", { class: "block-menu-picture", "data-block": "block-menu-preview" });
    menu.side.replaceChildren(usage, picture);
    const fence = entry.fence;
    if (fence === undefined) {
      picture.append(el("pre", { class: "block-menu-text" }, entry.text));
      return;
    }
    const latest = drawings.begin();
    picture.dataset["state"] = "drawing";
    picture.textContent = "Drawing the example…";
    let asked = previews.get(fence);
    if (asked === undefined) {
      asked = call("plugin.preview", { document: editor.document, fence });
      previews.set(fence, asked);
      asked.catch(() => previews.delete(fence));
    }
    asked.then(
      (block) => {
        if (!latest()) return;
        const later: (() => Promise<void>)[] = [];
        picture.replaceChildren();
        pluginBlockNode(picture, block, { id: editor.page, document_id: editor.document }, "block-menu-preview", later);
        picture.dataset["state"] = "drawn";
        for (const step of later) void step();
      },
      (error: unknown) => {
        if (!latest()) return;
        picture.dataset["state"] = "failed";
        picture.replaceChildren(el("p", { class: "block-menu-failed" }, error instanceof Error ? error.message : String(error)));
      },
    );
  };

  const choose = (menu: OpenMenu, index: number): void => {
    menu.chosen = index;
    menu.list.querySelectorAll(".block-menu-entry").forEach((node, at) => node.setAttribute("aria-selected", String(at === index)));
    const entry = menu.shown[index];
    if (entry === undefined) {
      menu.side.replaceChildren(el("p", { class: "block-menu-usage" }, "No block goes by that name"));
      return;
    }
    editor.text.setAttribute("aria-activedescendant", `block-menu-entry-${index}`);
    menu.list.children[index]?.scrollIntoView({ block: "nearest" });
    drawPreview(menu, entry);
  };

  const insert = (menu: OpenMenu, entry: MenuEntry): void => {
    const text = editor.text.value;
    editor.text.value = text.slice(0, menu.line.start) + entry.text + text.slice(menu.line.end);
    editor.text.selectionStart = editor.text.selectionEnd = menu.line.start + entry.caret;
    close();
    editor.text.focus();
  };

  const show = async (line: { start: number; end: number; filter: string }): Promise<void> => {
    const all = await allEntries();
    // The human may have typed on while the list was asked for.
    const now = slashLine(editor.text.value, editor.text.selectionStart);
    if (now === undefined || now.start !== line.start) return;
    const shown = all.filter((entry) => matches(entry, now.filter));
    if (open === undefined) {
      const list = el("ul", { class: "block-menu-list", role: "listbox", "aria-label": "Blocks" });
      const side = el("div", { class: "block-menu-side" });
      const node = el("div", { class: "block-menu" }, list, side);
      editor.root.append(node);
      open = { node, list, side, shown, chosen: 0, line: now };
    }
    const menu = open;
    menu.shown = shown;
    menu.line = now;
    menu.list.replaceChildren(
      ...shown.map((entry, index) => {
        const item = el(
          "li",
          { class: "block-menu-entry", role: "option", id: `block-menu-entry-${index}`, ...(entry.fence === undefined ? {} : { "data-fence": entry.fence }) },
          el("span", { class: "block-menu-title" }, entry.title),
          el("span", { class: "block-menu-summary" }, entry.summary),
        );
        item.addEventListener("mousedown", (event) => event.preventDefault());
        item.addEventListener("mouseenter", () => {
          if (menu.chosen !== index) choose(menu, index);
        });
        item.addEventListener("click", () => insert(menu, entry));
        return item;
      }),
    );
    choose(menu, Math.min(menu.chosen, Math.max(shown.length - 1, 0)));
  };

  editor.text.addEventListener("input", () => {
    const line = slashLine(editor.text.value, editor.text.selectionStart);
    if (line === undefined) {
      close();
      return;
    }
    void show(line);
  });
  editor.text.addEventListener("blur", close);
  editor.text.addEventListener("keydown", (event) => {
    const menu = open;
    if (menu === undefined) return;
    const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
    if (step !== 0 && menu.shown.length > 0) {
      choose(menu, (menu.chosen + step + menu.shown.length) % menu.shown.length);
    } else if (event.key === "Enter" || event.key === "Tab") {
      const entry = menu.shown[menu.chosen];
      if (entry === undefined) {
        close();
        return;
      }
      insert(menu, entry);
    } else if (event.key === "Escape") {
      close();
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });
}
