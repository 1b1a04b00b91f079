// Renaming a node on the drawn diagram: "Rename a node", then a click on a node opens a
// field over it with its drawn name; Enter writes the diagram's source through the
// server's save. A node named by its key is renamed wherever the source names it and
// the rename travels with the save, so the conversations on the node follow it. The
// edits of a save that failed are kept: the next edit goes on from their text, and
// their renames go again, ahead of newer ones, with the next save.
import { call } from "../api";
import { el } from "../dom";
import { diagramParts } from "../comments/diagram_parts";
import { relabel, renameKey } from "./diagram_names";
import "./diagram_canvas.css";
import type { DiagramEntry, PageView, Renamed } from "../generated/records";

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// The edits of a diagram not yet saved: the text they were made on, the text they made
// and their renames in order. The next edit goes on from them.
interface Unsaved {
  base: string;
  source: string;
  renamed: Renamed[];
}

const unsaved = new Map<string, Unsaved>();

// The key a node has now, after the renames not yet saved (its drawing still shows the old one).
function keyNow(key: string, renamed: readonly Renamed[]): string {
  return renamed.reduce((now, rename) => (rename.from === now ? rename.to : now), key);
}

function drawnName(node: Element): string {
  return (node.querySelector(".nodeLabel, text") ?? node).textContent.replace(/\s+/g, " ").trim();
}

// The new source for a node given a new name, and the rename it records, if any.
export function renamedSource(source: string, key: string, drawn: string, name: string): { source: string; renamed?: Renamed } {
  if (key === name) return { source };
  if (drawn === key) return { source: renameKey(source, key, name), renamed: { from: key, to: name } };
  return { source: relabel(source, key, name) ?? source };
}

export function enableCanvasRenames(holder: HTMLElement, page: PageView, diagram: DiagramEntry, changed: () => void): void {
  const target = { document: page.document_id, page: page.id, diagram: diagram.id };
  const which = JSON.stringify(target);
  const status = el("span", { class: "diagram-rename-status", role: "status" });
  const button = el("button", { type: "button", class: "ui-button diagram-rename", "aria-pressed": "false", "data-diagram": diagram.id }, "Rename a node");
  const setMode = (on: boolean): void => {
    holder.classList.toggle("diagram-renaming", on);
    button.setAttribute("aria-pressed", String(on));
    status.textContent = on ? "Click a node to rename it" : "";
    if (!on) holder.querySelector(".diagram-rename-field")?.remove();
  };
  button.addEventListener("click", () => setMode(!holder.classList.contains("diagram-renaming")));
  const save = async (key: string, drawn: string, name: string): Promise<void> => {
    const before = unsaved.get(which) ?? { base: diagram.source, source: diagram.source, renamed: [] };
    const now = keyNow(key, before.renamed);
    const made = renamedSource(before.source, now, drawn === key ? now : drawn, name);
    const edits: Unsaved = { ...before, source: made.source, renamed: [...before.renamed, ...(made.renamed === undefined ? [] : [made.renamed])] };
    unsaved.set(which, edits);
    try {
      await call("diagram.save", { ...target, base: edits.base, source: edits.source, renamed: edits.renamed });
      unsaved.delete(which);
      setMode(false);
      changed();
    } catch (error) {
      status.textContent = `Not saved: ${failureText(error)}. Enter tries again`;
    }
  };
  const open = (node: Element, key: string): void => {
    holder.querySelector(".diagram-rename-field")?.remove();
    const drawn = drawnName(node);
    const field = el("input", { type: "text", class: "ui-field diagram-rename-field", "aria-label": `New name of ${drawn}`, "data-node": key });
    field.value = drawn;
    const box = node.getBoundingClientRect();
    const frame = holder.getBoundingClientRect();
    field.style.left = `${Math.max(0, box.left - frame.left)}px`;
    field.style.top = `${box.top - frame.top}px`;
    field.addEventListener("keydown", (event) => {
      if (event.key === "Escape") setMode(false);
      if (event.key !== "Enter") return;
      event.preventDefault();
      const name = field.value.trim();
      if (name === "" || name === drawn) setMode(false);
      else void save(key, drawn, name);
    });
    holder.append(field);
    field.focus();
    field.select();
  };
  // A press and release on one node picks it; the diagram's panning and the
  // conversations leave the diagram alone while it is being renamed.
  let pressed: { x: number; y: number } | undefined;
  holder.addEventListener("pointerdown", (event) => {
    if (!holder.classList.contains("diagram-renaming")) return;
    pressed = { x: event.clientX, y: event.clientY };
  }, true);
  holder.addEventListener("pointerup", (event) => {
    const start = pressed;
    pressed = undefined;
    if (start === undefined || Math.hypot(event.clientX - start.x, event.clientY - start.y) >= 5) return;
    // The parts by the keys the server's diagram readers give them: flowchart nodes,
    // classes, states and participants.
    const hit = document.elementFromPoint(event.clientX, event.clientY);
    const svg = hit?.closest(".diagram svg");
    const part = svg === null || svg === undefined ? undefined : diagramParts(svg).nodes.find(({ shape }) => shape.contains(hit ?? null));
    if (part !== undefined) open(part.shape, part.key);
  }, true);
  holder.append(button, status);
}
