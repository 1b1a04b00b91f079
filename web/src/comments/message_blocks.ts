// The live blocks of a message: fenced blocks of the kinds a page draws live (embeds,
// views, queues, ...) that the server fills for the message (`message.blocks`), drawn
// under its text as the page draws them. The human edits a block's text in place; the
// server merges it into the message (`message.block_update`) and tells every page with
// `comment_updated`, which draws the message again.
import { call, MethodError } from "../api";
import type { PluginRender } from "../generated/records";
import { el } from "../dom";
import { queueBlockNode } from "../queues/queue_block";
import { httpCardNode } from "../requests/http_card";
import { figmaBlockNode } from "../views/figma_block";
import { embedBlockNode, viewBlockNode } from "../views/live_blocks";
import { mountProgressBlocks } from "../views/progress_block";
import { pullBlockNode } from "../github/pull_card";
import { builtinKinds, pluginBlockNode } from "../plugins/plugin_block";
import type { LiveMessageBlock } from "../generated/records";

// A live block with its filled record as the pages' PluginRender, which the blocks of
// pages are drawn from too.
type MessageBlock = Omit<LiveMessageBlock, "plugin"> & { plugin: PluginRender };

export interface MessageBlockPlace {
  thread: string;
  message: string;
  document: string;
  openThread: (document: string, thread: string) => void;
}

// A fenced block may be in the body: only then is the server asked.
const mayHoldBlocks = (body: string): boolean => /^[ \t]*(```|~~~)/m.test(body);

function failureText(error: unknown): string {
  if (error instanceof MethodError) return error.message;
  return error instanceof Error ? error.message : String(error);
}

function drawBlock(node: HTMLElement, block: MessageBlock, place: MessageBlockPlace): void {
  const plugin = block.plugin;
  if (plugin.plugin === "embed") embedBlockNode(node, plugin, { document: place.document });
  else if (plugin.plugin === "view") viewBlockNode(node, plugin, { document: place.document });
  else if (plugin.plugin === "queue") queueBlockNode(node, plugin, place.document, place.openThread);
  else if (plugin.plugin === "figma") figmaBlockNode(node, plugin);
  else if (plugin.plugin === "http") {
    // Sent from the message: its exchanges are kept under the thread, message and block.
    const at = { document: place.document, page: "", thread: place.thread, message: place.message, block: String(block.index) };
    httpCardNode(node, plugin, at);
  } else if (plugin.plugin === "progress") {
    // Drawn and kept live as a page's progress block is.
    const runs = el("div", { class: "block block-progress", "data-progress": block.source });
    node.appendChild(runs);
    mountProgressBlocks(node, place.document);
  } else if (plugin.plugin === "github") {
    pullBlockNode(node, plugin, place.document, "", place.openThread);
  } else if (!builtinKinds.has(plugin.plugin)) {
    const later: (() => Promise<void>)[] = [];
    pluginBlockNode(node, plugin, { id: "", document_id: place.document }, `${place.message}/${block.index}`, later);
    for (const task of later) void task();
    return;
  } else node.appendChild(el("pre", { class: "zc-block-source" }, block.source));
  if (plugin.error !== undefined && plugin.plugin !== "queue" && plugin.plugin !== "http" && plugin.plugin !== "github") {
    node.appendChild(el("div", { class: "zc-block-error", role: "note" }, plugin.error));
  }
}

function editor(node: HTMLElement, block: MessageBlock, place: MessageBlockPlace): void {
  const text = el("textarea", { class: "ui-field zc-block-text", spellcheck: "false", "aria-label": `The ${block.lang} block` });
  text.value = block.source;
  const save = el("button", { type: "button", class: "ui-button zc-block-save" }, "Save");
  const cancel = el("button", { type: "button", class: "ui-button zc-block-cancel" }, "Cancel");
  const status = el("span", { class: "zc-block-status", role: "status" });
  const form = el("div", { class: "zc-block-form" }, text, el("div", {}, save, cancel, status));
  cancel.addEventListener("click", () => form.remove());
  save.addEventListener("click", () => {
    save.disabled = true;
    const params = {
      comment: place.thread,
      message: place.message,
      lang: block.lang,
      index: block.index,
      base: block.source,
      source: text.value,
    };
    // The message comes back through `comment_updated`, which draws it again.
    call("message.block_update", params).then(
      () => form.remove(),
      (error: unknown) => {
        save.disabled = false;
        status.dataset["state"] = "failed";
        status.textContent = failureText(error);
      },
    );
  });
  node.appendChild(form);
  text.focus();
}

function blockNode(block: MessageBlock, place: MessageBlockPlace): HTMLElement {
  const node = el("div", { class: `zc-live-block block block-${block.plugin.plugin}`, "data-index": String(block.index) });
  const drawn = el("div", { class: "zc-live-block-body" });
  drawBlock(drawn, block, place);
  const edit = el("button", { type: "button", class: "ui-button zc-block-edit" }, "Edit block");
  edit.addEventListener("click", () => {
    if (node.querySelector(".zc-block-form") === null) editor(node, block, place);
  });
  node.append(drawn, edit);
  return node;
}

// The slot under a message that fills with its live blocks once the server answers;
// empty for a message without fenced blocks.
export function messageLiveBlocks(body: string, place: MessageBlockPlace): HTMLElement {
  const slot = el("div", { class: "zc-live-blocks" });
  if (!mayHoldBlocks(body)) return slot;
  (call("message.blocks", { comment: place.thread, message: place.message }) as Promise<MessageBlock[]>).then(
    (blocks) => slot.replaceChildren(...blocks.map((block) => blockNode(block, place))),
    (error: unknown) => slot.replaceChildren(el("div", { class: "zc-block-error", role: "note" }, failureText(error))),
  );
  return slot;
}
