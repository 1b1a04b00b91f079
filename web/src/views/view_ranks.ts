// The ranks a move writes: the moved page's rank between its new neighbours, or the
// column numbered anew 10, 20, 30, ... when no rank fits between them.
import type { ViewRow } from "../generated/records";

// A row as a move reads it: a view's row, whose rank may be absent or null.
export type Ranked = Pick<ViewRow, "id" | "rank">;

// `column`: the rows of the target column in order, without the moved one; `at`: where
// the moved row goes among them. Answers every rank to write, the moved row's included.
export function ranksForMove(column: Ranked[], moved: string, at: number): Map<string, number> {
  const before = column.slice(0, at);
  const after = column[at];
  const previous = before.at(-1);
  const renumbered = (): Map<string, number> => {
    const order = [...before, { id: moved }, ...column.slice(at)];
    const writes = new Map<string, number>();
    order.forEach((row, position) => {
      const rank = (position + 1) * 10;
      if (row.id === moved || row.rank !== rank) writes.set(row.id, rank);
    });
    return writes;
  };
  if (before.some((row) => row.rank == null)) return renumbered();
  const one = (rank: number): Map<string, number> => new Map([[moved, rank]]);
  const next = after?.rank;
  if (previous?.rank != null && next != null) {
    return Math.abs(next - previous.rank) >= 2 ? one(Math.floor((previous.rank + next) / 2)) : renumbered();
  }
  if (previous?.rank != null) return one(Math.floor(previous.rank + 10));
  if (next != null) return one(Math.ceil(next - 10));
  return one(10);
}

// The rank of a page made in a column: above every rank the column holds or was given.
export function rankForNew(column: Ranked[], lastGiven: number | undefined): number {
  const ranks = column.map((row) => row.rank).filter((rank): rank is number => rank != null);
  return Math.floor(Math.max(0, lastGiven ?? 0, ...ranks) + 10);
}
