// The page's markdown in an editor: "Edit" opens the text the page was loaded from and
// keeps it, byte for byte, as the base of the save. Ctrl+S, "Save" and leaving the
// editor save with `page.save`; an agent's write that lands meanwhile is merged into
// the open text, the human's lines winning, and the clashes go along as `conflicts`.
// Only a page asked for after the base was (api.ts numbers the questions; after a save,
// after its answer came) counts as a newer file: an older answer arriving late would
// take the human's saved lines back.
// A pasted picture goes beside the page (the upload route, or `page.image_copy` for a
// picture another page of an open book shows) and its link into the text.
import { call, nextQuestion } from "../api";
import type { SavedPicture } from "../generated/records";
import { el } from "../dom";
import { attachBlockMenu } from "./block_menu";
import { pickEmbed } from "./embed_picker";
import { mergeTexts } from "./merge";
import type { Conflict } from "./merge";
import { blockAt, turnInto } from "./turn_into";
import type { TurnKind } from "./turn_into";

interface OpenEditor {
  document: string;
  page: string;
  base: string;
  // The number of the question that answered `base`: its page.get, or one taken when
  // the last save answered.
  asked: number;
  conflicts: Conflict[];
  root: HTMLElement;
  text: HTMLTextAreaElement;
  status: HTMLElement;
  list: HTMLElement;
  onSaved: () => void;
}

let current: OpenEditor | undefined;

function setStatus(editor: OpenEditor, text: string, state: string): void {
  editor.status.textContent = text;
  editor.status.dataset["state"] = state;
}

function drawConflicts(editor: OpenEditor): void {
  editor.list.replaceChildren(
    ...editor.conflicts.map((conflict) =>
      el(
        "li",
        { class: "edit-conflict" },
        el("div", { class: "edit-conflict-ours" }, "Yours: ", conflict.ours),
        el("div", { class: "edit-conflict-theirs" }, "The agent's: ", conflict.theirs),
      ),
    ),
  );
}

// The page's text asked for afresh and merged into the open text as any change of
// the file is; a failure is the page's own refreshes' to tell.
async function askAgain(editor: OpenEditor): Promise<void> {
  const asked = nextQuestion();
  const fresh = await call("page.get", { document: editor.document, page: editor.page }).catch(() => undefined);
  if (fresh !== undefined) pageFileChanged(editor.page, fresh.source, asked);
}

async function save(editor: OpenEditor): Promise<void> {
  const sent = editor.text.value;
  const sentAs = nextQuestion();
  setStatus(editor, "Saving…", "saving");
  try {
    const answer = await call("page.save", {
      document: editor.document,
      page: editor.page,
      base: editor.base,
      source: sent,
      conflicts: editor.conflicts,
    });
    editor.base = answer.source;
    // A question asked while the save was on its way may have been read before the
    // save wrote, or after an agent's write that followed it; its answer cannot tell
    // which. Only those asked from now on count as newer than the saved text, and when
    // any was asked meanwhile, the page is asked for once more.
    editor.asked = nextQuestion();
    const askedMeanwhile = editor.asked > sentAs + 1;
    if (editor.text.value === sent) editor.text.value = answer.source;
    editor.conflicts = [];
    drawConflicts(editor);
    setStatus(editor, answer.conflicts > 0 ? `Saved, ${answer.conflicts} clash with the agent's lines` : "Saved", "saved");
    editor.onSaved();
    if (askedMeanwhile) void askAgain(editor);
  } catch (error) {
    setStatus(editor, error instanceof Error ? error.message : String(error), "failed");
  }
}

function insertAtCursor(text: HTMLTextAreaElement, inserted: string): void {
  const start = text.selectionStart;
  text.value = text.value.slice(0, start) + inserted + text.value.slice(text.selectionEnd);
  text.selectionStart = text.selectionEnd = start + inserted.length;
}

// A picture without a name of its own is named by the local time: 2024-05-01-1015.png.
function pictureName(file: File): string {
  if (file.name !== "" && !/^image\.[a-z]+$/i.test(file.name)) return file.name;
  const now = new Date();
  const two = (n: number): string => String(n).padStart(2, "0");
  const extension = file.type.startsWith("image/") ? file.type.slice(6).replace("jpeg", "jpg") : "png";
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}.${extension}`;
}

async function uploadPicture(editor: OpenEditor, file: File): Promise<SavedPicture> {
  const query = new URLSearchParams({ page: editor.page, name: pictureName(file) });
  const response = await fetch(`/api/images/${encodeURIComponent(editor.document)}?${query.toString()}`, {
    method: "POST",
    headers: file.type === "" ? {} : { "content-type": file.type },
    body: file,
  });
  const answer = (await response.json()) as { result?: SavedPicture; error?: { message: string } };
  if (answer.result === undefined) throw new Error(answer.error?.message ?? "the picture was not stored");
  return answer.result;
}

// A picture another page shows comes as HTML whose image points at /api/file/<book>/<path>.
function shownPicture(html: string): { from: string; path: string } | undefined {
  const image = new DOMParser().parseFromString(html, "text/html").querySelector("img[src]");
  const source = image?.getAttribute("src") ?? "";
  const match = /\/api\/file\/([^/]+)\/(.+)$/.exec(new URL(source, window.location.href).pathname);
  if (match === null) return undefined;
  return { from: decodeURIComponent(match[1] ?? ""), path: decodeURIComponent(match[2] ?? "") };
}

async function pastePicture(editor: OpenEditor, data: DataTransfer): Promise<boolean> {
  const file = Array.from(data.files).find((candidate) => candidate.type.startsWith("image/"));
  const shown = file === undefined ? shownPicture(data.getData("text/html")) : undefined;
  if (file === undefined && shown === undefined) return false;
  try {
    const placed =
      file !== undefined
        ? await uploadPicture(editor, file)
        : await call("page.image_copy", { document: editor.document, page: editor.page, from: shown?.from ?? "", path: shown?.path ?? "" });
    insertAtCursor(editor.text, `![](${placed.src})`);
    if (placed.warning != null) {
      setStatus(editor, `${placed.warning.message}. Add to .gitattributes: ${placed.warning.pattern}`, "warning");
    }
  } catch (error) {
    setStatus(editor, error instanceof Error ? error.message : String(error), "failed");
  }
  return true;
}

async function close(editor: OpenEditor): Promise<void> {
  if (editor.text.value !== editor.base || editor.conflicts.length > 0) await save(editor);
  editor.root.remove();
  if (current === editor) current = undefined;
}

// `asked`: the number of the question (api.ts) that answered `source`.
export function openPageEditor(documentId: string, page: string, source: string, asked: number, onSaved: () => void): void {
  if (current !== undefined) void close(current);
  const text = el("textarea", { class: "ui-field page-editor-text", spellcheck: "false", "aria-label": "The page's markdown" });
  text.value = source;
  const status = el("div", { class: "page-editor-status", role: "status" });
  const list = el("ul", { class: "edit-conflicts" });
  const saveButton = el("button", { type: "button", class: "ui-button page-editor-save" }, "Save");
  const closeButton = el("button", { type: "button", class: "ui-button page-editor-close" }, "Close");
  const embedButton = el("button", { type: "button", class: "ui-button page-editor-embed" }, "Insert embed");
  embedButton.addEventListener("click", () => void pickEmbed(documentId, page, (inserted) => insertAtCursor(text, inserted)));
  const root = el(
    "div",
    { class: "page-editor", role: "dialog", "aria-label": "Edit the page", "data-page": page },
    el("div", { class: "page-editor-bar" }, saveButton, closeButton, embedButton, status),
    text,
    list,
  );
  const editor: OpenEditor = { document: documentId, page, base: source, asked, conflicts: [], root, text, status, list, onSaved };
  current = editor;
  attachBlockMenu(editor);
  saveButton.addEventListener("click", () => void save(editor));
  closeButton.addEventListener("click", () => void close(editor));
  text.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
      event.preventDefault();
      void save(editor);
    }
  });
  text.addEventListener("paste", (event) => {
    const data = event.clipboardData;
    if (data === null) return;
    const pictures = Array.from(data.files).some((file) => file.type.startsWith("image/"));
    if (!pictures && shownPicture(data.getData("text/html")) === undefined) return;
    event.preventDefault();
    void pastePicture(editor, data);
  });
  // A picture dropped on the text goes in as a pasted one does; other drops (text) are
  // the browser's own.
  text.addEventListener("dragover", (event) => {
    if (event.dataTransfer?.types.includes("Files") === true) event.preventDefault();
  });
  text.addEventListener("drop", (event) => {
    const data = event.dataTransfer;
    if (data === null || !Array.from(data.files).some((file) => file.type.startsWith("image/"))) return;
    event.preventDefault();
    void pastePicture(editor, data);
  });
  document.body.appendChild(root);
  text.focus();
}

// The open editor's text while it has the caret.
function focusedEditor(): OpenEditor | undefined {
  const editor = current;
  return editor !== undefined && document.activeElement === editor.text ? editor : undefined;
}

// The line of the page's file (from 1) at the open editor's caret, while it has it.
export function caretLine(): { document: string; page: string; line: number } | undefined {
  const editor = focusedEditor();
  if (editor === undefined) return undefined;
  const line = editor.text.value.slice(0, editor.text.selectionStart).split("\n").length;
  return { document: editor.document, page: editor.page, line };
}

// The block at the caret becomes another kind; false when no editor has the caret.
export function turnBlockAtCaret(kind: TurnKind): boolean {
  const editor = focusedEditor();
  if (editor === undefined) return false;
  const turned = turnInto(editor.text.value, editor.text.selectionStart, kind);
  editor.text.value = turned.text;
  editor.text.selectionStart = editor.text.selectionEnd = turned.caret;
  return true;
}

// The block at the caret becomes a sub page of the page, and a link to it stands in
// its place; false when no editor has the caret.
export function turnBlockIntoPage(): boolean {
  const editor = focusedEditor();
  if (editor === undefined) return false;
  const block = blockAt(editor.text.value, editor.text.selectionStart);
  // The block's words name the page, without the full stop that ends a sentence.
  const words = block.words.replace(/[.:;,]+$/, "").trim();
  const title = words === "" ? "Untitled" : words.slice(0, 80);
  setStatus(editor, "Making the page…", "saving");
  call("page.subpage", { document: editor.document, parent: editor.page, title, quote: block.words }).then(
    (made) => {
      const text = editor.text.value;
      // The block is where it was unless the text changed meanwhile; then the link goes to the caret.
      const same = blockAt(text, block.start).words === block.words;
      const link = `[${made.title}](${made.link ?? made.page})`;
      editor.text.value = same ? text.slice(0, block.start) + link + text.slice(block.end) : text;
      if (!same) insertAtCursor(editor.text, link);
      setStatus(editor, `Made the page ${made.title}`, "saved");
    },
    (error: unknown) => setStatus(editor, error instanceof Error ? error.message : String(error), "failed"),
  );
  return true;
}

// Nothing but white space.
const blank = (text: string): boolean => text.trim() === "";

// The page file changed on disk while the editor is open: the change is merged into
// the open text, the human's lines winning. `asked`: the number of the question that
// answered `source`; an answer to a question older than the editor's base is no change.
// An empty file where the base has text is a write caught half done (truncated, its
// text still to come), as the server's own merge of outside writes takes it: taken as
// the base, it would make the whole open text a clash and the save add it to the
// agent's text instead of merging the two.
export function pageFileChanged(page: string, source: string | undefined, asked: number): void {
  const editor = current;
  if (editor?.page !== page || source === undefined || asked <= editor.asked) return;
  if (blank(source) && !blank(editor.base)) return;
  editor.asked = asked;
  if (source === editor.base) return;
  const merged = mergeTexts(editor.base, editor.text.value, source);
  editor.base = source;
  editor.text.value = merged.text;
  editor.conflicts.push(...merged.conflicts);
  drawConflicts(editor);
  if (merged.conflicts.length > 0) setStatus(editor, "The agent changed lines you changed too: yours are kept", "clash");
}

// Leaving the page saves what is open.
window.addEventListener("pagehide", () => {
  if (current !== undefined && current.text.value !== current.base) void save(current);
});
