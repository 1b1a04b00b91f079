// Steps that give a page a new key (a new title, a new file name, a move) change its file
// first and answer after. The book's own redraw for the changed file can come before the
// answer, when the old key names no page any more: until the answer comes, that page
// stays shown as it is, and the answer then shows it under its new key.
import type { PageChange } from "../api";
import type { StepHost } from "./page_steps";

const renaming = new Set<string>();
const markOf = (document: string, page: string): string => `${document}\n${page}`;

// Whether a step giving this page a new key is waiting for its answer.
export function beingRenamed(document: string, page: string): boolean {
  return renaming.has(markOf(document, page));
}

export async function renamePage(host: StepHost, page: string, step: () => Promise<PageChange>): Promise<PageChange> {
  const mark = markOf(host.document, page);
  renaming.add(mark);
  try {
    const changed = await step();
    host.refresh();
    if (host.currentPage() === page && changed.page !== page) host.showPage(changed.page);
    return changed;
  } finally {
    renaming.delete(mark);
  }
}
