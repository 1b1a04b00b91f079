// The three-way line merge of the page editor: an agent's write that lands while the
// human edits is merged into the open text. Where both changed the same lines, the
// human's lines stay and the clash is kept, to go along with the save as `conflicts`.
// Lines keep their line ends and are compared byte for byte, as the server's merge does.

import type { Conflict } from "../generated/records";
export type { Conflict } from "../generated/records";

export interface Merged {
  text: string;
  conflicts: Conflict[];
}

function linesOf(text: string): string[] {
  const lines: string[] = [];
  let start = 0;
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", start)) {
    lines.push(text.slice(start, at + 1));
    start = at + 1;
  }
  if (start < text.length) lines.push(text.slice(start));
  return lines;
}

// For each line of `a`, the line of `b` it is paired with (or -1): common ends first,
// then a longest common subsequence of the middle.
function pairLines(a: string[], b: string[]): number[] {
  const pairs = new Array<number>(a.length).fill(-1);
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) {
    pairs[head] = head;
    head++;
  }
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) {
    pairs[a.length - 1 - tail] = b.length - 1 - tail;
    tail++;
  }
  const rows = a.length - head - tail;
  const cols = b.length - head - tail;
  if (rows === 0 || cols === 0 || rows * cols > 4_000_000) return pairs;
  const table = new Uint32Array((rows + 1) * (cols + 1));
  for (let i = rows - 1; i >= 0; i--) {
    for (let j = cols - 1; j >= 0; j--) {
      const here = i * (cols + 1) + j;
      table[here] =
        a[head + i] === b[head + j]
          ? (table[here + cols + 2] ?? 0) + 1
          : Math.max(table[here + cols + 1] ?? 0, table[here + 1] ?? 0);
    }
  }
  let i = 0;
  let j = 0;
  while (i < rows && j < cols) {
    if (a[head + i] === b[head + j]) {
      pairs[head + i] = head + j;
      i++;
      j++;
    } else if ((table[(i + 1) * (cols + 1) + j] ?? 0) >= (table[i * (cols + 1) + j + 1] ?? 0)) {
      i++;
    } else {
      j++;
    }
  }
  return pairs;
}

const joined = (lines: string[], from: number, to: number): string => lines.slice(from, to).join("");

export function mergeTexts(base: string, ours: string, theirs: string): Merged {
  const b = linesOf(base);
  const o = linesOf(ours);
  const t = linesOf(theirs);
  const toOurs = pairLines(b, o);
  const toTheirs = pairLines(b, t);
  let text = "";
  const conflicts: Conflict[] = [];
  let bi = 0;
  let oi = 0;
  let ti = 0;
  const chunk = (bEnd: number, oEnd: number, tEnd: number): void => {
    const baseChunk = joined(b, bi, bEnd);
    const ourChunk = joined(o, oi, oEnd);
    const theirChunk = joined(t, ti, tEnd);
    if (ourChunk === baseChunk) text += theirChunk;
    else if (theirChunk === baseChunk || theirChunk === ourChunk) text += ourChunk;
    else {
      text += ourChunk;
      conflicts.push({ ours: ourChunk, theirs: theirChunk });
    }
  };
  for (let k = 0; k < b.length; k++) {
    const ok = toOurs[k] ?? -1;
    const tk = toTheirs[k] ?? -1;
    if (ok < oi || tk < ti) continue;
    chunk(k, ok, tk);
    text += b[k] ?? "";
    bi = k + 1;
    oi = ok + 1;
    ti = tk + 1;
  }
  chunk(b.length, o.length, t.length);
  return { text, conflicts };
}
