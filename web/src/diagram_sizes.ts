// The height each diagram was last drawn at, in this browser, by its source and the
// window's width: a page drawn again (a reload, a page read before) reserves its
// diagrams' room before Mermaid has drawn them, so that the text around them holds still
// and a reader taken back to a place half way down stays there. Bounded; the oldest
// heights go first. A browser without storage reserves the placeholder's room alone.
const storageKey = "zenip-diagram-heights";
const keptAtMost = 500;

let heights: Map<string, number> | undefined;
let writing = false;

function hashOf(text: string): string {
  // FNV-1a: the key names the source without holding it.
  let hash = 0x811c9dc5;
  for (let at = 0; at < text.length; at += 1) {
    hash ^= text.charCodeAt(at);
    hash = Math.imul(hash, 0x01000193);
  }
  return (hash >>> 0).toString(36);
}

const keyOf = (source: string): string => `${window.innerWidth} ${source.length} ${hashOf(source)}`;

function kept(): Map<string, number> {
  if (heights !== undefined) return heights;
  heights = new Map();
  try {
    const stored: unknown = JSON.parse(window.localStorage.getItem(storageKey) ?? "[]");
    if (Array.isArray(stored)) {
      for (const entry of stored) {
        if (Array.isArray(entry) && typeof entry[0] === "string" && typeof entry[1] === "number") heights.set(entry[0], entry[1]);
      }
    }
  } catch {
    // Unreadable storage: nothing kept.
  }
  return heights;
}

export function keptHeight(source: string): number | undefined {
  return kept().get(keyOf(source));
}

export function keepHeight(source: string, height: number): void {
  if (!(height > 0)) return;
  const all = kept();
  const key = keyOf(source);
  if (all.get(key) === height) return;
  all.delete(key);
  all.set(key, height);
  for (const oldest of all.keys()) {
    if (all.size <= keptAtMost) break;
    all.delete(oldest);
  }
  // The heights of one page's diagrams are written together.
  if (writing) return;
  writing = true;
  setTimeout(() => {
    writing = false;
    try {
      window.localStorage.setItem(storageKey, JSON.stringify([...all]));
    } catch {
      // Full or refused storage: the heights stay for this page only.
    }
  }, 0);
}
