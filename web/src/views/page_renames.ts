// Steps that give a page a new key (a new title, a new file name, a move, a move of its
// folder) change its file first and answer after. The book's own redraw for the changed
// file can come before the answer, when the old key names no page any more: until the
// answer comes, that page stays shown as it is, and the answer (or the server's word of
// the new key) then shows it under its new key. A page of a folder being moved is not
// even asked for by its old key meanwhile; a page's own step may keep its key (a new
// title), so that page is still asked for.
import type { PageResult } from "../generated/records";
import type { StepHost } from "./step_notice";

const renaming = new Set<string>();
const movingFolders = new Set<string>();
const markOf = (document: string, page: string): string => `${document}\n${page}`;

// Whether a step that may give this page a new key is waiting for its answer.
export function beingRenamed(document: string, page: string): boolean {
  return renaming.has(markOf(document, page)) || inMovingFolder(document, page);
}

// Whether the page lies in a folder a waiting step moves or renames: its key changes
// for sure, so the old one is not asked for.
export function inMovingFolder(document: string, page: string): boolean {
  for (let slash = page.lastIndexOf("/"); slash > 0; slash = page.lastIndexOf("/", slash - 1)) {
    if (movingFolders.has(markOf(document, page.slice(0, slash)))) return true;
  }
  return false;
}

// Runs a step that moves or renames the folder `folder`: its pages count as being
// renamed until it answers.
export async function moveFolderPages<T>(host: StepHost, folder: string, step: () => Promise<T>): Promise<T> {
  const mark = markOf(host.document, folder);
  movingFolders.add(mark);
  try {
    return await step();
  } finally {
    movingFolders.delete(mark);
    host.refresh();
  }
}

export async function renamePage(host: StepHost, page: string, step: () => Promise<PageResult>): Promise<PageResult> {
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
