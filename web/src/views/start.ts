// The start page's beginnings: a new document (a name and a "Where" among the places
// the server suggests: recent projects, shown with "/docs" where the document goes into
// a repository's docs folder, then ~/Documents/zenip) and "Open folder…", the system's
// folder dialog. Either opens the new document at once; a failure shows inline. Below
// them, "Take the tour".
import { call } from "../api";
import { el } from "../dom";
import { drawTourOpener } from "../tour/open_tour";

export interface StartPlace {
  path: string;
  shown: string;
  sessions?: number;
  repository: boolean;
}

interface OpenedDocument {
  id?: string;
  cancelled?: boolean;
}

function placeLabel(place: StartPlace): string {
  const where = place.repository ? `${place.shown}/docs` : place.shown;
  if (place.sessions === undefined) return where;
  return `${where} (${place.sessions} ${place.sessions === 1 ? "session" : "sessions"})`;
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function drawStart(places: StartPlace[], openDocument: (id: string) => void): HTMLElement {
  const name = el("input", { class: "start-name", type: "text", placeholder: "Name", "aria-label": "Name" });
  const where = el(
    "select",
    { class: "start-where", "aria-label": "Where" },
    ...places.map((place) => el("option", { value: place.path, "data-sessions": place.sessions === undefined ? undefined : String(place.sessions) }, placeLabel(place))),
  );
  const answer = el("p", { class: "start-answer", role: "status" });
  const fail = (error: unknown): void => {
    answer.textContent = failureText(error);
    answer.dataset["ok"] = "false";
  };
  const opened = (document: OpenedDocument): void => {
    if (document.cancelled === true) return;
    if (typeof document.id === "string") openDocument(document.id);
  };
  const create = el("button", { class: "start-create", type: "submit" }, "Create");
  const form = el("form", { class: "start-new" }, name, el("label", {}, "Where ", where), create);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    answer.textContent = "";
    delete answer.dataset["ok"];
    call<OpenedDocument>("start.create", { place: where.value, name: name.value }).then(opened, fail);
  });
  const choose = el("button", { class: "start-choose", type: "button" }, "Open folder…");
  choose.addEventListener("click", () => {
    answer.textContent = "";
    delete answer.dataset["ok"];
    call<OpenedDocument>("start.choose").then(opened, fail);
  });
  return el(
    "section",
    { class: "start", id: "start" },
    el("h2", {}, "A new document"),
    form,
    el("p", { class: "start-open" }, choose),
    answer,
    drawTourOpener(openDocument),
  );
}
