// The start page's beginnings: a new document (a name and a "Where" among the places
// the server suggests: recent projects, shown with "/docs" where the document goes into
// a repository's docs folder, then ~/Documents/zenip) and "Open folder…", the system's
// folder dialog; where the server has no dialog to show, a folder field instead. Either
// opens the document at once; a failure shows inline. Below them, "Take the tour".
import { call } from "../api";
import { el } from "../dom";
import { button, field, note, select, showNote } from "../controls";
import { drawTourOpener } from "../tour/open_tour";
import { drawFolderField } from "./folder_field";
import "./start.css";
import type { StartChoice, StartPlace } from "../generated/records";
export type { StartPlace } from "../generated/records";

function placeLabel(place: StartPlace): string {
  const where = place.repository ? `${place.shown}/docs` : place.shown;
  if (place.sessions === undefined) return where;
  return `${where} (${place.sessions} ${place.sessions === 1 ? "session" : "sessions"})`;
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// `browseThrough`: an open book the folder field can list folders through.
export function drawStart(places: StartPlace[], openDocument: (id: string) => void, browseThrough?: string): HTMLElement {
  const name = field({ class: "start-name", id: "start-name", placeholder: "Meeting notes", "aria-label": "Name" });
  const where = select(
    places.map((place) => ({
      value: place.path,
      label: placeLabel(place),
      attributes: { "data-sessions": place.sessions === undefined ? undefined : String(place.sessions) },
    })),
    { class: "start-where", id: "start-where", "aria-label": "Where" },
  );
  const answer = note({ class: "start-answer" });
  // A document opened, or the folder dialog closed without a folder.
  const opened = (choice: StartChoice): void => {
    if ("cancelled" in choice) return;
    openDocument(choice.id);
  };
  const create = button("Create", { class: "start-create", type: "submit" }, "primary");
  const form = el(
    "form",
    { class: "start-new" },
    el("label", { class: "start-label", for: "start-name" }, "Name"),
    el("label", { class: "start-label", for: "start-where" }, "Where"),
    name,
    where,
    create,
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    answer.textContent = "";
    delete answer.dataset["ok"];
    call("start.create", { place: where.value, name: name.value }).then(opened, (error: unknown) =>
      showNote(answer, failureText(error), false),
    );
  });
  const choose = button("Open folder…", { class: "start-choose" });
  const chooseAnswer = note({ class: "start-answer start-choose-answer" });
  const folderSlot = el("div", { class: "start-folder-slot" });
  choose.addEventListener("click", () => {
    chooseAnswer.textContent = "";
    delete chooseAnswer.dataset["ok"];
    call("start.choose").then(opened, (error: unknown) => {
      showNote(chooseAnswer, `No folder dialog: ${failureText(error)}`, false);
      if (folderSlot.childElementCount === 0) folderSlot.append(drawFolderField(browseThrough, openDocument));
      folderSlot.querySelector("input")?.focus();
    });
  });
  return el(
    "section",
    { class: "start", id: "start", "aria-label": "Begin" },
    el(
      "div",
      { class: "start-part ui-card" },
      el("h2", {}, "A new document"),
      el("p", { class: "start-hint" }, "A folder with its first page, in a project you worked on lately or in your documents."),
      form,
      answer,
    ),
    el(
      "div",
      { class: "start-part ui-card" },
      el("h2", {}, "Open a folder"),
      el("p", { class: "start-hint" }, "A folder of markdown pages becomes a book you can read and comment on."),
      el("p", { class: "start-open" }, choose),
      chooseAnswer,
      folderSlot,
    ),
    el("div", { class: "start-part start-tour ui-card" }, el("h2", {}, "Learn zenip"), drawTourOpener(openDocument)),
  );
}
