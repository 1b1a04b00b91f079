// What the human changes on the page itself: task boxes tick with `task.check`, the
// properties under the title are edited in place with `page.property`, and a diagram
// or a picture opens in a text editor that saves with `diagram.save` (a change that would break the
// picture is refused with the check's message) and can be handed back to the agent
// with `diagram.rework`. Every change is the human's (`author` "user").
import { call, nextQuestion } from "../api";
import type { PropertyDeclaration, TaskItem } from "../api";
import type { PageBlock, PageView } from "../generated/records";
import { el } from "../dom";
import { openPageEditor } from "./page_editor";
import { enableCanvasRenames } from "./diagram_canvas";
import { offer, offeredValues, propertyAdder, removeButton } from "./property_table";

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// The task items whose checkbox lines lie in the block, in page order.
function itemsOf(block: PageBlock, page: PageView): TaskItem[] {
  const start = block.start_line;
  const end = block.end_line;
  return (page.checklists ?? [])
    .flatMap((list) => list.items)
    .filter((item) => item.line >= start && item.line <= end)
    .sort((a, b) => a.line - b.line);
}

function enableTaskBoxes(node: HTMLElement, page: PageView, changed: () => void): void {
  for (const block of page.blocks) {
    const items = itemsOf(block, page);
    if (items.length === 0) continue;
    const holder = Array.from(node.querySelectorAll<HTMLElement>("[data-block]")).find(
      (candidate) => candidate.dataset["block"] === block.key,
    );
    const boxes = holder === undefined ? [] : Array.from(holder.querySelectorAll<HTMLInputElement>('input[type="checkbox"]'));
    boxes.forEach((box, index) => {
      const item = items[index];
      if (item === undefined) return;
      box.disabled = false;
      box.dataset["task"] = item.key;
      box.addEventListener("change", () => {
        const done = box.checked;
        call("task.check", { document: page.document_id, page: page.id, keys: [item.key], done, author: "user" }).then(
          changed,
          (error: unknown) => {
            box.checked = !done;
            window.alert(failureText(error));
          },
        );
      });
    });
  }
}

// The property the human is editing: the page is drawn again whenever its file changes
// (an agent's write, or the human's own last change), and what was typed so far must
// survive that, neither lost nor saved half-typed. Enter or leaving the field saves it.
interface PropertyDraft {
  document: string;
  page: string;
  name: string;
  value: string;
  start: number | null;
  end: number | null;
}

let propertyDraft: PropertyDraft | undefined;

function editProperty(
  value: HTMLElement,
  name: string,
  page: PageView,
  changed: () => void,
  declarations: () => PropertyDeclaration[],
  kept?: PropertyDraft,
): void {
  const original = page.properties?.find((property) => property.name === name)?.value;
  const input = el("input", { type: "text", class: "ui-field property-input", "aria-label": name });
  // The value as written, where the row shows it otherwise (a conversation by its name).
  input.value = kept?.value ?? value.dataset["value"] ?? value.textContent;
  const offers = offer(input, offeredValues(declarations(), name));
  const draft: PropertyDraft = kept ?? { document: page.document_id, page: page.id, name, value: input.value, start: null, end: null };
  propertyDraft = draft;
  value.replaceChildren(input, offers);
  if (kept === undefined) {
    input.focus();
  } else {
    // The page being drawn is put on screen right after this: the field takes the focus
    // and the caret back once it is there.
    queueMicrotask(() => {
      if (!input.isConnected) return;
      input.focus();
      const end = draft.end ?? input.value.length;
      input.setSelectionRange(draft.start ?? end, end);
    });
  }
  const keep = (): void => {
    draft.value = input.value;
    draft.start = input.selectionStart;
    draft.end = input.selectionEnd;
  };
  input.addEventListener("input", keep);
  input.addEventListener("keyup", keep);
  let done = false;
  const finish = (save: boolean): void => {
    if (done) return;
    done = true;
    if (propertyDraft === draft) propertyDraft = undefined;
    if (!save) {
      changed();
      return;
    }
    const written = Array.isArray(original)
      ? input.value.split(",").map((part) => part.trim()).filter((part) => part !== "")
      : input.value;
    call("page.property", { document: page.document_id, page: page.id, name, value: written, author: "user" }).then(
      changed,
      (error: unknown) => {
        window.alert(failureText(error));
        changed();
      },
    );
  };
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") finish(true);
    if (event.key === "Escape") finish(false);
  });
  // The field also loses the focus while the page is drawn again and it is taken away:
  // that is no leaving, and the draft goes on in the field drawn in its place.
  input.addEventListener("blur", () => {
    keep();
    queueMicrotask(() => {
      if (input.isConnected) finish(true);
    });
  });
}

function enableProperties(node: HTMLElement, page: PageView, changed: () => void, declarations: () => PropertyDeclaration[]): void {
  // A draft of another page was left with that page.
  const kept = propertyDraft?.document === page.document_id && propertyDraft.page === page.id ? propertyDraft : undefined;
  propertyDraft = kept;
  for (const row of node.querySelectorAll<HTMLElement>(".page-properties .property")) {
    const name = row.dataset["name"];
    const value = row.querySelector("dd");
    if (name === undefined || value === null) continue;
    value.tabIndex = 0;
    value.addEventListener("click", (event) => {
      // A link in the value (a conversation's name) leads away; it edits nothing.
      if (value.querySelector("input") !== null || (event.target as Element).closest("a") !== null) return;
      editProperty(value, name, page, changed, declarations);
    });
    if (kept?.name === name) editProperty(value, name, page, changed, declarations, kept);
    row.appendChild(removeButton(page, name, changed));
  }
  node.querySelector(".page-properties")?.appendChild(propertyAdder(page, declarations, changed));
}

// What a diagram editor edits: the diagram (a page's, by its page and id, or a diagram
// document of its own), its name and its text as read.
export interface EditedDiagram {
  target: { document: string; page?: string; diagram?: string };
  id: string;
  title: string;
  source: string;
}

// A picture's source is edited the same way as a Mermaid diagram's, and the server
// checks it the same way (an SVG must stay well-formed XML); only the words differ.
export const editLabel = (format: string): string => (format === "svg" ? "Edit picture" : "Edit diagram");

export function openDiagramEditor(diagram: EditedDiagram, changed: () => void): void {
  document.querySelector(".diagram-editor")?.remove();
  let base = diagram.source;
  const text = el("textarea", { class: "ui-field diagram-editor-text", spellcheck: "false", "aria-label": diagram.title });
  text.value = diagram.source;
  const message = el("div", { class: "diagram-editor-message", role: "status" });
  const note = el("input", { type: "text", class: "ui-field diagram-rework-note", placeholder: "A note for the agent" });
  const saveButton = el("button", { type: "button", class: "ui-button diagram-editor-save" }, "Save");
  const rework = el("button", { type: "button", class: "ui-button diagram-rework" }, "Ask the agent to rework");
  const closeButton = el("button", { type: "button", class: "ui-button diagram-editor-close" }, "Close");
  const root = el(
    "div",
    { class: "diagram-editor", role: "dialog", "aria-label": `Edit ${diagram.title}`, "data-diagram": diagram.id },
    text,
    el("div", { class: "diagram-editor-bar" }, saveButton, note, rework, closeButton),
    message,
  );
  const target = diagram.target;
  const save = async (): Promise<boolean> => {
    if (text.value === base) return true;
    try {
      const answer = await call("diagram.save", { ...target, base, source: text.value });
      base = answer.source;
      message.textContent = "Saved";
      message.dataset["state"] = "saved";
      changed();
      return true;
    } catch (error) {
      message.textContent = failureText(error);
      message.dataset["state"] = "failed";
      return false;
    }
  };
  saveButton.addEventListener("click", () => void save());
  rework.addEventListener("click", () => {
    void save().then(async (saved) => {
      if (!saved) return;
      const words = note.value.trim();
      await call("diagram.rework", words === "" ? target : { ...target, note: words });
      message.textContent = "The agent was asked to rework it";
      message.dataset["state"] = "asked";
    });
  });
  closeButton.addEventListener("click", () => root.remove());
  document.body.appendChild(root);
  text.focus();
}

function enableDiagrams(node: HTMLElement, page: PageView, changed: () => void): void {
  for (const diagram of page.diagrams) {
    // A picture a plugin draws is the plugin's to change.
    if ((diagram.format !== "mermaid" && diagram.format !== "svg") || diagram.nth != null) continue;
    const holder = Array.from(node.querySelectorAll<HTMLElement>("[data-block]")).find(
      (candidate) => candidate.dataset["block"] === diagram.block,
    );
    if (holder === undefined) continue;
    const button = el("button", { type: "button", class: "ui-button diagram-edit", "data-diagram": diagram.id }, editLabel(diagram.format));
    const edited = { target: { document: page.document_id, page: page.id, diagram: diagram.id }, id: diagram.id, title: diagram.title, source: diagram.source };
    button.addEventListener("click", () => openDiagramEditor(edited, changed));
    holder.appendChild(button);
    if (diagram.format === "mermaid") enableCanvasRenames(holder, page, diagram, changed);
  }
}

// The editing controls of a drawn book page; `changed` fetches the page again.
export function enablePageEditing(node: HTMLElement, page: PageView, changed: () => void, declarations: () => PropertyDeclaration[] = () => []): void {
  if (page.id.startsWith("archive/")) return;
  enableTaskBoxes(node, page, changed);
  enableProperties(node, page, changed, declarations);
  enableDiagrams(node, page, changed);
  const edit = el("button", { type: "button", class: "ui-button page-edit" }, "Edit");
  edit.addEventListener("click", () => {
    const asked = nextQuestion();
    call("page.get", { document: page.document_id, page: page.id }).then(
      (fresh) => openPageEditor(page.document_id, page.id, fresh.source, asked, changed),
      (error: unknown) => window.alert(failureText(error)),
    );
  });
  node.querySelector(".page-menu")?.prepend(edit);
}
