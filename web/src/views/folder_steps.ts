// The steps on folders from the page list: "New folder" (a title asked), a folder's
// Rename (the title in place, `folder.title`), "Rename on disk…" and "Move to…" (what
// follows shown first with `folder.facts`), Archive, Delete, the star; a folder dropped
// into another folder; Restore and Delete of archived folders. Each step but restore
// offers "Undo" for 30 seconds (`folder.undo`); deleting an archived folder offers it
// for 10 seconds (`page.undelete`). A refused step shows the server's message.
import { call } from "../api";
import type { FolderFacts } from "../api";
import type { FolderResult } from "../generated/records";
import { moveFolderPages } from "./page_renames";
import { attempt, confirmStep, notice } from "./page_steps";
import { askText, editInPlace, inPlaceRow } from "./step_dialogs";
import type { StepHost } from "./page_steps";

// The step done, the book drawn again, and "Undo" while the server keeps the step;
// `undone` follows the undo (the open page back to its place).
function offerUndo(host: StepHost, text: string, done: FolderResult, undone?: () => void): void {
  host.refresh();
  const token = done.undo;
  notice(
    text,
    token == null
      ? undefined
      : async () => {
          await call("folder.undo", { token });
          host.refresh();
          undone?.();
        },
  );
}

// A dialog of the folder steps asking one text; none when cancelled.
function askFolderText(text: string, value: string, action: string, label: string): Promise<string | undefined> {
  return askText({ text, value, action, label, kind: "folder-dialog", select: true });
}

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

function factsText(facts: FolderFacts): string {
  const parts = [plural(facts.pages, "page")];
  if (facts.links > 0) parts.push(plural(facts.links, "link"));
  if (facts.threads > 0) parts.push(plural(facts.threads, "conversation"));
  return `${facts.title}: ${parts.join(", ")} follow.`;
}

export async function newFolder(host: StepHost, parent?: string): Promise<void> {
  const title = await askFolderText("New folder", "", "Create", "Folder title");
  if (title === undefined || title.trim() === "") return;
  const made = await attempt(() =>
    call("folder.create", { document: host.document, title, ...(parent === undefined ? {} : { parent }) }),
  );
  if (made !== undefined) offerUndo(host, `Made ${made.title}.`, made);
}

// "Rename": the folder's title becomes a text field; Enter keeps it, Escape does not.
export function renameFolderInPlace(host: StepHost, label: HTMLElement, folder: string, title: string): void {
  editInPlace(label, title, "Folder title", inPlaceRow(host.document, "folder", folder), async (value) => {
    const named = await call("folder.title", { document: host.document, folder, title: value });
    offerUndo(host, `Renamed to ${named.title}.`, named);
  });
}

async function factsOf(host: StepHost, folder: string): Promise<FolderFacts | undefined> {
  return attempt(() => call("folder.facts", { document: host.document, folder }));
}

export async function renameFolderOnDisk(host: StepHost, folder: string): Promise<void> {
  const facts = await factsOf(host, folder);
  if (facts === undefined) return;
  const name = folder.slice(folder.lastIndexOf("/") + 1);
  const next = await askFolderText(factsText(facts), name, "Rename", "Folder name");
  if (next === undefined || next.trim() === name) return;
  const done = await attempt(() =>
    moveFolderPages(host, folder, () => call("folder.rename_dir", { document: host.document, folder, name: next })),
  );
  if (done !== undefined) offerUndo(host, `Renamed to ${done.folder}.`, done);
}

export async function moveFolderTo(host: StepHost, folder: string): Promise<void> {
  const facts = await factsOf(host, folder);
  if (facts === undefined) return;
  const into = await askFolderText(`${factsText(facts)} Move into (a folder's path, / for the top):`, "/", "Move", "Target folder");
  if (into === undefined) return;
  await moveFolder(host, folder, { into: into.trim() === "/" ? "" : into.trim() });
}

export async function moveFolder(host: StepHost, folder: string, place: { into: string; before?: string; beforeSection?: string }): Promise<void> {
  const params = {
    document: host.document,
    folder,
    into: place.into,
    ...(place.before === undefined ? {} : { before: place.before }),
    ...(place.beforeSection === undefined ? {} : { before_section: place.beforeSection }),
  };
  const done = await attempt(() => moveFolderPages(host, folder, () => call("folder.move", params)));
  if (done !== undefined) offerUndo(host, `Moved ${done.title} to ${place.into === "" ? "the top of the book" : place.into}.`, done);
}

// The open page of the folder goes along to its place in the archive.
export async function archiveFolder(host: StepHost, folder: string): Promise<void> {
  const shown = host.currentPage();
  const done = await attempt(() => call("folder.archive", { document: host.document, folder }));
  if (done === undefined) return;
  const inside = shown !== undefined && shown.startsWith(`${folder}/`) ? shown : undefined;
  const archived = inside === undefined ? undefined : `${done.folder}/${inside.slice(folder.length + 1)}`;
  offerUndo(host, `Archived ${done.title}.`, done, () => {
    if (archived !== undefined && host.currentPage() === archived) host.showPage(inside);
  });
  if (archived !== undefined) host.showPage(archived);
}

export async function deleteFolder(host: StepHost, folder: string): Promise<void> {
  const done = await attempt(() => call("folder.delete", { document: host.document, folder }));
  if (done !== undefined) offerUndo(host, `Deleted ${done.title}.`, done);
}

export async function setFolderFavorite(host: StepHost, folder: string, favorite: boolean): Promise<void> {
  const done = await attempt(() => call("folder.favorite", { document: host.document, folder, favorite }));
  if (done !== undefined) host.refresh();
}

// Restore: back where it was, or under a new name when that is taken meanwhile.
export async function restoreFolder(host: StepHost, id: string, former: string): Promise<FolderResult | undefined> {
  const done = await attempt(() => call("folder.restore", { document: host.document, folder: id }));
  if (done === undefined) return undefined;
  host.refresh();
  notice(done.folder === former ? `Restored ${done.title}.` : `Restored ${done.title} as ${done.folder}: ${former} is taken.`);
  return done;
}

export async function deleteArchivedFolder(host: StepHost, id: string, title: string): Promise<void> {
  const facts = await factsOf(host, id);
  if (facts === undefined) return;
  if (!(await confirmStep(`${title} goes to the trash with ${plural(facts.pages, "page")}.`, "Delete"))) return;
  const done = await attempt(() => call("folder.delete_archived", { document: host.document, folder: id }));
  if (done === undefined) return;
  host.refresh();
  const token = done.undo;
  notice(
    "The folder goes to the trash. Undo stays for 10 seconds.",
    token == null
      ? undefined
      : async () => {
          await call("page.undelete", { token });
          host.refresh();
        },
    10_000,
  );
}
