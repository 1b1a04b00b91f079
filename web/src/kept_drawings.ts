// Each Mermaid diagram as this browser last drew it, kept in its storage by theme and
// source: its frame and drawing as they stood on the page. A page the server drew shows
// a kept drawing in its first frame (web/index.html reads the same keys), and the pages
// draw it from here at once, without Mermaid: a reload, or a page read before, waits
// for no script to show its diagrams. Each drawing names the pages' build that made it
// (this module's own address changes with Mermaid's): one of another build is drawn
// anew. Bounded in number and size, the oldest going first; a browser without storage
// keeps none.
import { sourceKey } from "./diagram_sizes";

const prefix = "zenip-diagram-look ";
const listKey = "zenip-diagram-looks";
// Some 1.2 MB at most of the browser's room for the pages' storage (a few megabytes),
// the rest left to what the pages keep there besides.
const keptAtMost = 30;
const charactersAtMost = 600_000;
const build = import.meta.url;

type Listed = [key: string, characters: number];

function listed(): Listed[] {
  try {
    const list: unknown = JSON.parse(localStorage.getItem(listKey) ?? "[]");
    if (!Array.isArray(list)) return [];
    return list.filter((entry): entry is Listed => Array.isArray(entry) && typeof entry[0] === "string" && typeof entry[1] === "number");
  } catch {
    return [];
  }
}

const keyOf = (theme: string, source: string): string => `${theme} ${sourceKey(source)}`;

// A second name of the source, kept with its drawing: the key's short hash alone could
// name two sources, and a drawing shown for the other one would stand until the source
// changed. djb2 over the same code units, beside the key's FNV-1a.
function checkOf(source: string): string {
  let hash = 5381;
  for (let at = 0; at < source.length; at += 1) hash = (Math.imul(hash, 33) + source.charCodeAt(at)) | 0;
  return (hash >>> 0).toString(36);
}

// The drawn place's markup (what was inside the `.diagram`) kept for this source in this
// theme by this build, if any.
export function keptLook(theme: string, source: string): string | undefined {
  try {
    const kept = localStorage.getItem(prefix + keyOf(theme, source));
    if (kept === null) return undefined;
    const line = kept.indexOf("\n");
    const second = kept.indexOf("\n", line + 1);
    if (line <= 0 || second < 0 || kept.slice(0, line) !== build || kept.slice(line + 1, second) !== checkOf(source)) return undefined;
    return kept.slice(second + 1);
  } catch {
    return undefined;
  }
}

export function keepLook(theme: string, source: string, markup: string): void {
  const key = keyOf(theme, source);
  const value = `${build}\n${checkOf(source)}\n${markup}`;
  if (value.length > charactersAtMost / 4) return;
  try {
    if (localStorage.getItem(prefix + key) === value) return;
    const list = listed().filter(([each]) => each !== key);
    list.push([key, value.length]);
    let characters = list.reduce((sum, [, size]) => sum + size, 0);
    while (list.length > keptAtMost || characters > charactersAtMost) {
      const [oldest, size] = list.shift() ?? ["", 0];
      localStorage.removeItem(prefix + oldest);
      characters -= size;
    }
    localStorage.setItem(prefix + key, value);
    localStorage.setItem(listKey, JSON.stringify(list));
  } catch {
    // Storage full or refused: the diagram is drawn by Mermaid next time.
  }
}
