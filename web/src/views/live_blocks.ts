// Live blocks the pages draw from what the server filled in: an embed shows the part of
// another page it names, with a link to that page; a view shows the pages it selects as
// a board, a list or a table. Everything is built from text nodes, except the embedded
// blocks' HTML, which the server rendered and sanitized as it does for any page.
import { call, MethodError } from "../api";
import type { PluginRender } from "../generated/records";
import { pathOf } from "../address";
import { el, heldFocus } from "../dom";
import { httpCardNode } from "../requests/http_card";
import { setGuardedHtml } from "../pictures";
import { drawBoard } from "./view_board";
import { drawList } from "./view_list";
import { drawTable } from "./view_table";
import { filteredRows, filterWords, viewBar } from "./view_settings";
import type { ViewData, ViewHost } from "./view_model";

interface EmbedData {
  error?: string;
  page?: string;
  page_title?: string;
  heading?: string | null;
  // The embed's own `title:`, the window's heading when given.
  title?: string | null;
  read_only?: boolean;
  nested?: boolean;
  blocks?: { key: string; kind: string; html?: string; plugin?: PluginRender }[];
  // The exact markdown of each shown block, by key: what an edit starts from.
  texts?: Record<string, string>;
}

const embedProblems: Record<string, string> = {
  no_src: "The embed names no page.",
  no_document: "The book of this embed is not open.",
  no_page: "The embedded page is not in the book.",
  no_block: "The embedded block is not on its page any more.",
  other_book: "The embed points outside the book.",
  archived: "The embedded page is in the archive.",
};

function failureText(error: unknown): string {
  if (error instanceof MethodError) return error.message;
  return error instanceof Error ? error.message : String(error);
}

// Where an embed stands: its book, and the page that holds it (none in a message), which
// relative sources are read against.
export interface EmbedHost {
  document: string;
  page?: string;
}

// An embedded block's markdown edited in the embed's window: the embedded page's block is
// written (`block.update`, merged with what changed since), then the embed filled again.
function editEmbedded(shown: HTMLElement, node: HTMLElement, plugin: PluginRender, host: EmbedHost, key: string): void {
  const data = (plugin.data ?? {}) as EmbedData;
  const base = data.texts?.[key];
  if (base === undefined || data.page === undefined || shown.querySelector(".embed-edit-form") !== null) return;
  const text = el("textarea", { class: "ui-field embed-edit-text", spellcheck: "false", "aria-label": "The embedded block's markdown" });
  text.value = base;
  const save = el("button", { type: "button", class: "ui-button embed-edit-save" }, "Save");
  const cancel = el("button", { type: "button", class: "ui-button embed-edit-cancel" }, "Cancel");
  const status = el("span", { class: "embed-edit-status", role: "status" });
  const form = el("div", { class: "embed-edit-form" }, text, el("div", {}, save, cancel, status));
  cancel.addEventListener("click", () => form.remove());
  const page = data.page;
  save.addEventListener("click", () => {
    save.disabled = true;
    const written = call("block.update", { document: host.document, page, block: key, base, source: text.value, whole: true });
    written
      .then(() => call("embed.fill", { document: host.document, page: host.page ?? null, source: plugin.source }))
      .then(
        (filled) => {
          // The window may have moved to a new drawing of the page meanwhile.
          const holder = form.closest<HTMLElement>(".embed-block") ?? node;
          holder.replaceChildren();
          embedBlockNode(holder, filled, host);
        },
        (error: unknown) => {
          save.disabled = false;
          status.dataset["state"] = "failed";
          status.textContent = failureText(error);
        },
      );
  });
  shown.appendChild(form);
  text.focus();
}

// The edit windows open on a page drawn again (the book changed on disk) move to the same
// embedded blocks of the new drawing, with what the human wrote: a redraw does not take
// the writing away. Answers what puts the cursor back once the new drawing stands.
export function keepEmbedEdits(from: HTMLElement, to: HTMLElement): () => void {
  let refocus = (): void => undefined;
  for (const form of Array.from(from.querySelectorAll<HTMLElement>(".embed-edit-form"))) {
    const block = form.closest<HTMLElement>("[data-block]")?.dataset["block"];
    const key = form.parentElement?.dataset["embeddedBlock"];
    if (block === undefined || key === undefined) continue;
    const shown = to.querySelector(`[data-block="${CSS.escape(block)}"] [data-embedded-block="${CSS.escape(key)}"]`);
    if (shown === null || shown.querySelector(".embed-edit-form") !== null) continue;
    if (form.contains(document.activeElement)) refocus = heldFocus(form);
    shown.appendChild(form);
  }
  return refocus;
}

export function embedBlockNode(node: HTMLElement, plugin: PluginRender, host: EmbedHost): void {
  const data = (plugin.data ?? {}) as EmbedData;
  const document = host.document;
  node.classList.add("embed-block");
  if (data.read_only === true) node.dataset["mode"] = "read";
  if (data.page !== undefined) {
    // A refusal names the page it looked in: the link says which page that is, by its
    // own title, whatever the embed calls the part it wanted.
    const own = data.error === undefined ? (data.title?.trim() ?? "") : "";
    const title = own !== "" ? own : (data.heading ?? data.page_title ?? data.page);
    const link = el("a", { class: "embed-source", href: pathOf({ kind: "document", document, page: data.page }) }, title);
    node.appendChild(el("div", { class: "embed-head" }, link));
  }
  if (data.error !== undefined) {
    node.dataset["error"] = data.error;
    node.appendChild(el("div", { class: "embed-problem", role: "note" }, embedProblems[data.error] ?? data.error));
    return;
  }
  if (data.nested === true) {
    node.appendChild(el("div", { class: "embed-problem", role: "note" }, "An embed inside an embed shows on its own page."));
    return;
  }
  const part = el("div", { class: "embed-part" });
  for (const block of data.blocks ?? []) {
    const shown = el("div", { class: `block block-${block.kind}`, "data-embedded-block": block.key });
    // An http block is its card, sending as its own page does; any other block is the
    // server's sanitized HTML, inserted as it came.
    if (block.plugin?.plugin === "http" && data.page !== undefined) {
      httpCardNode(shown, block.plugin, { document, page: data.page, block: block.key });
    } else if (block.html !== undefined) setGuardedHtml(shown, block.html);
    // An embed is written through unless it says `mode: read`.
    if (data.read_only !== true && data.texts?.[block.key] !== undefined) {
      // An icon button (its pencil drawn by the style sheet), so the block's text stays its own.
      const edit = el("button", { type: "button", class: "ui-button embed-edit", "aria-label": "Edit this block", title: "Edit" });
      edit.addEventListener("click", () => editEmbedded(shown, node, plugin, host, block.key));
      shown.appendChild(edit);
    }
    part.appendChild(shown);
  }
  node.appendChild(part);
}


// A view: the bar with its filter field and gear, then the board, list or table of the
// rows the filter keeps, drawn again as the filter's words change.
export function viewBlockNode(node: HTMLElement, plugin: PluginRender, host: Omit<ViewHost, "source">): void {
  node.classList.add("view-block");
  // The server's ViewData, passed through as the block's data; a block without it shows nothing.
  if (typeof plugin.data !== "object" || plugin.data === null) return;
  const data = plugin.data as unknown as ViewData;
  const layout = data.view.layout;
  const place: ViewHost = { ...host, source: plugin.source, rows: data.rows };
  node.dataset["layout"] = layout;
  const body = el("div", { class: "view-body" });
  const draw = (): void => {
    const words = filterWords(place);
    const shown: ViewData = { ...data, rows: filteredRows(data, words) };
    const filtering = words.length > 0;
    body.replaceChildren(layout === "board" ? drawBoard(shown, place, filtering) : layout === "list" ? drawList(shown, place, filtering) : drawTable(shown, place, filtering));
  };
  draw();
  node.append(viewBar(data, place, draw), body);
}
