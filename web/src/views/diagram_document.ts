// A diagram document: the diagram on its own, as large as the window allows, with its
// editor and its conversations; the file saved comes back drawn anew as it changes on
// disk. For the conversations it is a page of its own: its document's one page and one
// diagram, both named "" (the server's references to it name neither), whose nodes,
// or a picture's parts, take a click and the marks of their conversations as on a page.
import type { DiagramEntry, DocumentView, PageView } from "../generated/records";
import { conversationsPageShown, newConversationHere } from "../comments/conversations";
import { diagramPlace, draw } from "../diagrams";
import { el } from "../dom";
import { diagramLegend } from "./diagram_legend";
import { editLabel, openDiagramEditor } from "../editing/page_controls";

// The key of the one block that draws the diagram.
const diagramBlock = "diagram";

// The diagram document as the page the conversations know.
function diagramPage(view: DocumentView): PageView {
  const diagram: DiagramEntry = {
    id: "",
    title: view.title,
    source: view.source,
    exists: view.exists,
    format: view.format,
    outline: view.outline,
    render: view.render,
    block: diagramBlock,
    line: 1,
  };
  return {
    id: "",
    title: view.title,
    path: view.path,
    hash: "",
    document_id: view.id,
    blocks: [{ key: diagramBlock, kind: "diagram", start_line: 1, end_line: 1, text: "", diagram: "" }],
    diagrams: [diagram],
    toc: [],
    diagnostics: [],
    source: view.source,
    exists: view.exists,
  };
}

export function drawDiagramDocument(view: DocumentView): HTMLElement {
  const source = { format: view.format, source: view.source, title: view.title };
  const place = diagramPlace(source);
  // The legend shows once the diagram stands drawn, in its corner, as on a page.
  const legend = diagramLegend(view.outline.legend);
  const drawn = draw(source, place).then(() => {
    if (legend !== null) (place.querySelector(".diagram-frame") ?? place).appendChild(legend);
  });
  const edit = el("button", { type: "button", class: "ui-button diagram-edit", "data-diagram": view.id }, editLabel(view.format));
  const edited = { target: { document: view.id }, id: view.id, title: view.title, source: view.source };
  edit.addEventListener("click", () => openDiagramEditor(edited, () => undefined));
  const what = view.format === "svg" ? "picture" : "diagram";
  const comment = el("button", { type: "button", class: "ui-button diagram-comment", "aria-label": `Comment on this ${what}` }, "Comment");
  comment.addEventListener("click", () => newConversationHere());
  const article = el("article", { class: "page diagram-page" }, el("div", { class: "block-diagram", "data-block": diagramBlock }, place));
  conversationsPageShown(view.id, diagramPage(view), article, drawn);
  return el(
    "main",
    { class: "diagram-screen", id: "page", "data-state": "ready", "data-document": view.id },
    el("h1", {}, view.title),
    el("div", { class: "diagram-steps" }, view.format === "mermaid" || view.format === "svg" ? edit : null, comment),
    article,
  );
}
