// A page whose folder went to the archive: in words, with Restore, instead of the
// server's "has no page" for its old place; and on the page itself in the archive.
import type { ArchivedFolder } from "../api";
import type { BookOutline } from "../generated/records";
import { pathOf } from "../address";
import { el } from "../dom";
import { restoreFolder } from "./folder_steps";
import type { StepHost } from "./page_steps";

// The archived folder a page key stands in, or stood in before it was archived, and
// the page's key inside that folder; the newest archive of a folder comes last.
function archivedFolderOf(book: BookOutline, key: string): { folder: ArchivedFolder; rest: string; inArchive: boolean } | undefined {
  const folders = book.archived_folders ?? [];
  for (const folder of folders) {
    if (key.startsWith(`${folder.id}/`)) return { folder, rest: key.slice(folder.id.length + 1), inArchive: true };
  }
  for (let at = folders.length - 1; at >= 0; at -= 1) {
    const folder = folders[at];
    if (folder !== undefined && key.startsWith(`${folder.folder}/`)) {
      return { folder, rest: key.slice(folder.folder.length + 1), inArchive: false };
    }
  }
  return undefined;
}

// Whether the book lists the page, among its pages or in its archive.
export function listsPage(book: BookOutline, key: string | undefined): boolean {
  if (key === undefined) return true;
  return book.pages.some((page) => page.id === key) || (book.archived ?? []).some((page) => page.id === key);
}

// The note, or none when the page's folder is not in the archive. Restore brings the
// folder back and opens the page at its place again.
export function archivedNote(book: BookOutline, key: string, host: StepHost): HTMLElement | undefined {
  const found = archivedFolderOf(book, key);
  if (found === undefined) return undefined;
  const { folder, rest, inArchive } = found;
  const restore = el("button", { type: "button", class: "ui-button page-step", "data-restore-archived": folder.id }, "Restore");
  restore.addEventListener("click", () => {
    restore.disabled = true;
    void restoreFolder(host, folder.id, folder.folder).then((done) => {
      restore.disabled = false;
      if (done !== undefined) host.showPage(`${done.folder}/${rest}`);
    });
  });
  const archivedKey = `${folder.id}/${rest}`;
  const open = inArchive
    ? null
    : el("a", { class: "archived-open", href: pathOf({ kind: "document", document: host.document, page: archivedKey }) }, "Open it in the archive");
  return el(
    "div",
    { class: "archived-note", role: "status", "data-archived-folder": folder.id },
    el("p", {}, `This page was archived with the folder ${folder.title}.`),
    el("div", { class: "archived-steps" }, restore, open),
  );
}
