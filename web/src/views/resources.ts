// The book's resources in the page list: files that belong to the work but are no pages
// and links to places outside. A text file opens in a viewer (`resource.text`), editable
// when the book allows it; a save whose version is stale shows the file's new text and
// keeps the human's own text beside it, so nothing typed is lost. Other files open in
// the system's program (`resource.open`); links open in a new tab. With the flag
// `resource_edit` on, a text file's "⋯" turns its editing on and off (`resource.edit`,
// which writes `edit = true` into zenip.toml or takes it out).
import { call, MethodError } from "../api";
import { settingValue } from "../settings/values";
import type { ResourceEntry, ResourceText } from "../generated/records";
import { el } from "../dom";
import { moreMenu, stepButton } from "./nav_menu";

function failureText(error: unknown): string {
  if (error instanceof MethodError) return error.message;
  return error instanceof Error ? error.message : String(error);
}

let open: HTMLElement | undefined;

function closeViewer(): void {
  open?.remove();
  open = undefined;
}

// The resource the viewer shows now, if any.
function viewedIndex(): number | undefined {
  const index = open?.dataset["resource"];
  return index === undefined ? undefined : Number(index);
}

async function openViewer(documentId: string, resource: ResourceEntry): Promise<void> {
  closeViewer();
  const status = el("div", { class: "resource-viewer-status", role: "status" });
  const closeButton = el("button", { type: "button", class: "ui-button resource-viewer-close" }, "Close");
  closeButton.addEventListener("click", closeViewer);
  const bar = el("div", { class: "page-editor-bar" }, closeButton, status);
  const root = el(
    "div",
    { class: "page-editor resource-viewer", role: "dialog", "aria-label": resource.title, "data-resource": String(resource.index) },
    el("h3", { class: "resource-viewer-title" }, resource.title, el("span", { class: "resource-viewer-path" }, resource.path ?? "")),
    bar,
  );
  open = root;
  document.body.appendChild(root);
  let answer: ResourceText;
  try {
    answer = await call("resource.text", { document: documentId, index: resource.index });
  } catch (error) {
    status.dataset["state"] = "failed";
    status.textContent = failureText(error);
    return;
  }
  if (open !== root) return;
  if (!answer.edit) {
    root.appendChild(el("pre", { class: "resource-viewer-text" }, answer.text));
    return;
  }
  const text = el("textarea", { class: "ui-field page-editor-text resource-viewer-text", spellcheck: "false", "aria-label": resource.title });
  text.value = answer.text;
  let version = answer.version;
  const kept = el("div", { class: "resource-viewer-kept" });
  const saveButton = el("button", { type: "button", class: "ui-button resource-viewer-save" }, "Save");
  bar.insertBefore(saveButton, closeButton);
  root.append(text, kept);
  const save = async (): Promise<void> => {
    const mine = text.value;
    status.dataset["state"] = "saving";
    status.textContent = "Saving…";
    try {
      const saved = await call("resource.write", { document: documentId, index: resource.index, text: mine, version });
      version = saved.version;
      text.value = saved.text;
      if (saved.conflict === true) {
        status.dataset["state"] = "conflict";
        status.textContent = "The file changed since you opened it: this is its text now. Yours was not saved; it is below.";
        const yours = el("textarea", { class: "ui-field resource-viewer-yours", readonly: "", "aria-label": "Your text" });
        yours.value = mine;
        kept.replaceChildren(el("details", { open: "" }, el("summary", {}, "Your text"), yours));
        return;
      }
      status.dataset["state"] = "saved";
      status.textContent = "Saved";
    } catch (error) {
      status.dataset["state"] = "failed";
      status.textContent = failureText(error);
    }
  };
  saveButton.addEventListener("click", () => void save());
  text.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
      event.preventDefault();
      void save();
    }
  });
}

async function openInSystem(documentId: string, resource: ResourceEntry, row: HTMLElement): Promise<void> {
  try {
    await call("resource.open", { document: documentId, index: resource.index });
  } catch (error) {
    row.appendChild(el("span", { class: "nav-step-error", role: "alert" }, failureText(error)));
  }
}

function resourceRow(documentId: string, resource: ResourceEntry): HTMLElement {
  const row = el("li", { class: "nav-resource", "data-resource": String(resource.index), "data-kind": resource.kind });
  if (resource.url != null) {
    row.appendChild(el("a", { class: "nav-page", href: resource.url, target: "_blank", rel: "noopener noreferrer" }, resource.title));
  } else if (!resource.exists) {
    row.append(el("span", { class: "nav-page nav-missing" }, resource.title), el("span", { class: "nav-note" }, "missing"));
  } else {
    const name = el("button", { type: "button", class: "ui-button nav-page nav-resource-name" }, resource.title);
    name.addEventListener("click", () => {
      if (resource.text === true) void openViewer(documentId, resource);
      else void openInSystem(documentId, resource, row);
    });
    row.appendChild(name);
  }
  // The kind of the resource as a badge (pdf, sheet, github, ...).
  // Drawn by the style sheet, so the row's text stays the resource's title.
  row.appendChild(el("span", { class: "nav-kind", "data-kind": resource.kind, "data-label": resource.kind, title: resource.kind }));
  if (resource.note != null) row.title = resource.note;
  return row;
}

async function editingFlagOn(): Promise<boolean> {
  return (await settingValue("flags.resource_edit")) === true;
}

// Turns the resource's editing on or off, and the list is drawn again from the book. A
// read-only viewer open on it opens again, editable; an editable one stays with what
// was typed in it, whose save the server then refuses in words.
async function setEditing(documentId: string, resource: ResourceEntry, row: HTMLElement, refresh: () => void): Promise<void> {
  row.querySelector(":scope > .nav-step-error")?.remove();
  try {
    await call("resource.edit", { document: documentId, index: resource.index, edit: resource.edit !== true });
  } catch (error) {
    row.appendChild(el("span", { class: "nav-step-error", role: "alert" }, failureText(error)));
    return;
  }
  if (resource.edit !== true && viewedIndex() === resource.index) void openViewer(documentId, { ...resource, edit: true });
  refresh();
}

// The "⋯" of each text file the viewer can show, once the flag is known to be on.
async function offerEditing(list: HTMLElement, documentId: string, resources: ResourceEntry[], refresh: () => void): Promise<void> {
  if (!(await editingFlagOn())) return;
  for (const resource of resources) {
    const row = list.querySelector<HTMLElement>(`:scope > [data-resource="${resource.index}"]`);
    if (row === null || resource.text !== true || !resource.exists || resource.url !== undefined) continue;
    const label = resource.edit === true ? "Turn editing off" : "Turn editing on";
    const step = stepButton(label, label, { "data-resource-edit": String(resource.index) }, () =>
      void setEditing(documentId, resource, row, refresh),
    );
    row.appendChild(el("span", { class: "nav-steps" }, ...moreMenu({ "data-resource-more": String(resource.index) }, [step])));
  }
}

// The resources as list rows; none when the book lists none. `refresh` draws the book
// again after a change of its book file.
export function resourceList(documentId: string, resources: ResourceEntry[] | undefined, refresh: () => void): HTMLElement | null {
  if (resources === undefined || resources.length === 0) return null;
  const list = el("ul", { class: "nav-list" }, ...resources.map((resource) => resourceRow(documentId, resource)));
  void offerEditing(list, documentId, resources, refresh);
  return list;
}
