// The height each diagram was last drawn at, in this browser, by its source and the
// window's width: a page drawn again (a reload, a page read before) reserves its
// diagrams' room before Mermaid has drawn them, so that the text around them holds still
// and a reader taken back to a place half way down stays there. A browser without
// storage reserves the placeholder's room alone. web/index.html reads the same keys for
// the page the server drew.
import { KeptHeights } from "./kept_heights";

const heights = new KeptHeights("zenip-diagram-heights", 500);

function hashOf(text: string): string {
  // FNV-1a: the key names the source without holding it.
  let hash = 0x811c9dc5;
  for (let at = 0; at < text.length; at += 1) {
    hash ^= text.charCodeAt(at);
    hash = Math.imul(hash, 0x01000193);
  }
  return (hash >>> 0).toString(36);
}

// A diagram's source named without holding it, as the server names it on the page it draws
// (`data-height-key`).
export const sourceKey = (source: string): string => `${source.length} ${hashOf(source)}`;

const keyOf = (source: string): string => `${window.innerWidth} ${sourceKey(source)}`;

export function keptHeight(source: string): number | undefined {
  return heights.get(keyOf(source));
}

export function keepHeight(source: string, height: number): void {
  heights.keep(keyOf(source), height);
}
