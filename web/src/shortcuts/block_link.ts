// "Copy link to block": the address of the open page with the block at the caret as its
// place, on the clipboard: in the page's editor the block whose lines hold the caret,
// on the page the block (or the list item with an id) the selection starts in.
import { pathOf } from "../address";
import type { PageBlock } from "../generated/records";
import { caretLine } from "../editing/page_editor";
import { notice } from "../views/page_steps";

function placeAtCaret(document: string, page: string, blocks: PageBlock[]): string | undefined {
  const caret = caretLine();
  if (caret !== undefined && caret.document === document && caret.page === page) {
    const block = blocks.find((each) => each.start_line <= caret.line && caret.line <= each.end_line);
    return block?.key;
  }
  const selection = window.getSelection();
  const start = selection?.anchorNode ?? window.document.activeElement;
  const node = start instanceof Element ? start : start?.parentElement;
  const shown = node?.closest<HTMLElement>("#page li[id], #page [data-block]");
  if (shown === null || shown === undefined) return undefined;
  return shown.id !== "" ? shown.id : shown.dataset["block"];
}

export function copyBlockLink(document: string, page: string, blocks: PageBlock[]): boolean {
  const place = placeAtCaret(document, page, blocks);
  if (place === undefined) return false;
  const link = new URL(pathOf({ kind: "document", document, page }), window.location.origin);
  link.hash = place;
  navigator.clipboard.writeText(link.href).then(
    () => notice("Copied the link to the block."),
    () => notice("The link could not go on the clipboard."),
  );
  return true;
}
