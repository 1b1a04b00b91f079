// The folder field of the start page, for a browser where the server has no folder
// dialog to show: a path typed by hand, completed with the sub folders `page.browse`
// lists (it needs an open book to ask through; without one the field only takes what
// is typed), and opened as a document in a session named after the folder.
import { call } from "../api";
import { el } from "../dom";
import { button, field, note, showNote } from "../controls";

// The folder a typed path lists from: up to its last "/" ("/home/me/no" lists "/home/me").
export function listedFolder(typed: string): string | undefined {
  const slash = typed.lastIndexOf("/");
  if (slash < 0) return undefined;
  return slash === 0 ? "/" : typed.slice(0, slash);
}

function sessionName(folder: string): string {
  const name = folder.replace(/\/+$/, "").split("/").pop() ?? "";
  return name
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, "-")
    .replace(/^-+|-+$/g, "");
}

export function drawFolderField(browseThrough: string | undefined, openDocument: (id: string) => void): HTMLElement {
  const list = el("datalist", { id: "start-folder-list" });
  const input = field({ class: "start-folder", id: "start-folder", placeholder: "/home/you/notes", "aria-label": "Folder", list: "start-folder-list", spellcheck: "false" });
  const open = button("Open", { class: "start-folder-open", type: "submit" });
  const answer = note({ class: "start-folder-answer" });
  let listed: string | undefined;
  input.addEventListener("input", () => {
    const folder = listedFolder(input.value);
    if (browseThrough === undefined || folder === undefined || folder === listed) return;
    listed = folder;
    call("page.browse", { document: browseThrough, dir: folder }).then(
      (listing) => {
        if (listed !== folder) return;
        list.replaceChildren(...listing.entries.filter((entry) => entry.folder).map((entry) => el("option", { value: entry.path })));
      },
      () => list.replaceChildren(),
    );
  });
  const form = el("form", { class: "start-folder-form" }, input, open, list);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const path = input.value.trim();
    if (path === "") {
      showNote(answer, "Type the folder's path first.", false);
      return;
    }
    const session = sessionName(path);
    call("document.open", { path, ...(session === "" ? {} : { session }) }).then(
      (opened) => openDocument(opened.id),
      (error: unknown) => showNote(answer, error instanceof Error ? error.message : String(error), false),
    );
  });
  return el("div", { class: "start-folder-by-hand" }, el("label", { class: "start-label", for: "start-folder" }, "Type the folder's path"), form, answer);
}
