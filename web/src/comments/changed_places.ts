// Places whose block changed since they were pointed at. A block's anchor keeps the
// block's checksum as it was when the anchor was made (a picture's file, say); once the
// page draws that block with another checksum, the marks on it may no longer stand on
// what they meant, and the reference and its mark say so.
import type { PageView } from "../generated/records";
import type { Reference } from "./threads";

export const changedWords = "changed since it was marked";

// The page's blocks by key, with the checksum each has now (none: it has none).
export type BlockChecksums = ReadonlyMap<string, string | undefined>;

export function blockChecksums(view: PageView): BlockChecksums {
  return new Map(view.blocks.map((block) => [block.key, block.checksum ?? undefined]));
}

// Whether the reference's block on `page` has changed since the anchor was made; false
// for a reference into another page, to a block the page lacks, or kept without checksum.
export function placeChanged(ref: Reference, page: string, checksums: BlockChecksums): boolean {
  const anchor = ref.anchor;
  if (anchor.type !== "block" || anchor.checksum == null || ref.page !== page || !checksums.has(anchor.block)) return false;
  return checksums.get(anchor.block) !== anchor.checksum;
}
