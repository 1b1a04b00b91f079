// "Copy link to block": the address of the open page with the block at the caret (the
// block, or the list item, the selection starts in) as its place, on the clipboard.
import { pathOf } from "../address";
import { notice } from "../views/page_steps";

function blockAtCaret(): HTMLElement | undefined {
  const selection = window.getSelection();
  const start = selection?.anchorNode ?? document.activeElement;
  const node = start instanceof Element ? start : start?.parentElement;
  const block = node?.closest<HTMLElement>("#page li[id], #page [data-block]");
  return block ?? undefined;
}

export function copyBlockLink(document: string, page: string): boolean {
  const block = blockAtCaret();
  if (block === undefined) return false;
  const place = block.id !== "" ? block.id : block.dataset["block"] ?? "";
  const link = new URL(pathOf({ kind: "document", document, page }), window.location.origin);
  link.hash = place;
  navigator.clipboard.writeText(link.href).then(
    () => notice("Copied the link to the block."),
    () => notice("The link could not go on the clipboard."),
  );
  return true;
}
