// "Insert embed" in the page editor: the human picks a page of the book, then one of its
// blocks; the server names it for the page being edited (`embed.target`, which gives a
// block named only by its key an id of its own) and the embed block goes in at the cursor.
import { call, getDocument, getPage, MethodError } from "../api";
import type { PageBlock } from "../generated/records";
import { el } from "../dom";

function failureText(error: unknown): string {
  if (error instanceof MethodError) return error.message;
  return error instanceof Error ? error.message : String(error);
}

// What a block says, in a line: its text as the page shows it, shortened.
function blockLabel(block: PageBlock): string {
  // Parsed into an inert document only to read its text; nothing of it is shown as HTML.
  const shown = block.html === undefined ? block.text : new DOMParser().parseFromString(block.html, "text/html").body.textContent;
  const words = shown.replace(/\s+/g, " ").trim();
  return `${block.kind}: ${words.length > 80 ? `${words.slice(0, 79)}…` : words}`;
}

// Opens the picker; `insert` receives the embed block's text once a block is chosen.
export async function pickEmbed(documentId: string, from: string, insert: (text: string) => void): Promise<void> {
  const pages = el("select", { class: "ui-select embed-picker-page", "aria-label": "Page" });
  const blocks = el("ul", { class: "embed-picker-blocks" });
  const status = el("p", { class: "embed-picker-status", role: "status" });
  const cancel = el("button", { class: "ui-button", type: "button" }, "Cancel");
  const dialog = el(
    "dialog",
    { class: "step-dialog embed-picker", "aria-label": "Insert embed" },
    el("p", {}, "Embed a block of a page"),
    pages,
    blocks,
    status,
    el("div", {}, cancel),
  );
  cancel.addEventListener("click", () => dialog.close());
  dialog.addEventListener("close", () => dialog.remove());
  document.body.appendChild(dialog);
  dialog.showModal();

  const choose = async (page: string, block: PageBlock): Promise<void> => {
    try {
      const target = await call("embed.target", { document: documentId, from, page, block: block.id ?? block.key });
      insert(`\`\`\`embed\nsrc: ${target.src}\n\`\`\`\n`);
      dialog.close();
    } catch (error) {
      status.textContent = failureText(error);
    }
  };
  const showBlocks = async (page: string): Promise<void> => {
    blocks.replaceChildren();
    try {
      const view = await getPage(documentId, page);
      const rows = view.blocks.map((block) => {
        const pick = el("button", { type: "button", class: "ui-button embed-picker-block", "data-block": block.key }, blockLabel(block));
        pick.addEventListener("click", () => void choose(page, block));
        return el("li", {}, pick);
      });
      blocks.replaceChildren(...rows);
    } catch (error) {
      status.textContent = failureText(error);
    }
  };

  try {
    const book = (await getDocument(documentId)).book;
    for (const page of book?.pages ?? []) pages.appendChild(el("option", { value: page.id }, page.title));
    pages.addEventListener("change", () => void showBlocks(pages.value));
    if (pages.value !== "") await showBlocks(pages.value);
  } catch (error) {
    status.textContent = failureText(error);
  }
}
