// The page's properties as a table under its title, and what the human does with it
// besides editing a value in place (page_controls.ts): each field offers the values the
// book declares and the values its pages use (a status the six states), a row's ×
// removes the property, and "Add property" adds one by a name and a value, the book's
// property names offered first. Every change goes through `page.property` as the human's.
import { call } from "../api";
import type { PropertyDeclaration } from "../api";
import type { PageView } from "../generated/records";
import { el } from "../dom";
import "./property_table.css";

let lists = 0;

// The values the book offers for a property, by its name in any case.
export function offeredValues(declarations: PropertyDeclaration[], name: string): string[] {
  const key = name.trim().toLocaleLowerCase();
  return declarations.find((declaration) => declaration.name.trim().toLocaleLowerCase() === key)?.options ?? [];
}

// A field that offers `values` as it is typed in.
export function offer(input: HTMLInputElement, values: string[]): HTMLDataListElement {
  lists += 1;
  const id = `property-offers-${lists}`;
  const list = el("datalist", { id }, ...values.map((value) => el("option", { value })));
  input.setAttribute("list", id);
  return list;
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function setProperty(page: PageView, name: string, value: string | string[] | undefined, changed: () => void): void {
  const params = { document: page.document_id, page: page.id, name, author: "user" as const, ...(value === undefined ? {} : { value }) };
  call("page.property", params).then(changed, (error: unknown) => {
    window.alert(failureText(error));
    changed();
  });
}

// The × at the end of a row.
export function removeButton(page: PageView, name: string, changed: () => void): HTMLButtonElement {
  // The × is drawn by the style sheet, so the row's text stays the property's.
  const button = el("button", { type: "button", class: "ui-button ui-quiet property-remove", title: `Remove ${name}`, "aria-label": `Remove ${name}` });
  button.addEventListener("click", () => setProperty(page, name, undefined, changed));
  return button;
}

// "Add property": a name and a value; Enter or Add writes it, Escape gives up.
export function propertyAdder(page: PageView, declarations: () => PropertyDeclaration[], changed: () => void): HTMLElement {
  const start = el("button", { type: "button", class: "ui-button ui-quiet property-add" }, "Add property");
  const holder = el("div", { class: "property-adder" }, start);
  start.addEventListener("click", () => {
    const shown = new Set((page.properties ?? []).map((property) => property.name.toLocaleLowerCase()));
    const names = declarations().map((declaration) => declaration.name).filter((name) => !shown.has(name.toLocaleLowerCase()));
    const name = el("input", { type: "text", class: "ui-field property-new-name", placeholder: "Name", "aria-label": "Property name" });
    const value = el("input", { type: "text", class: "ui-field property-new-value", placeholder: "Value", "aria-label": "Property value" });
    const add = el("button", { type: "button", class: "ui-button ui-primary property-new-add" }, "Add");
    const cancel = el("button", { type: "button", class: "ui-button ui-quiet property-new-cancel" }, "Cancel");
    let values = offer(value, []);
    // The value field offers what the name chosen so far offers.
    name.addEventListener("input", () => {
      const fresh = offer(value, offeredValues(declarations(), name.value));
      values.replaceWith(fresh);
      values = fresh;
    });
    const save = (): void => {
      const chosen = name.value.trim();
      if (chosen === "") {
        name.focus();
        return;
      }
      const declared = declarations().find((declaration) => declaration.name.toLocaleLowerCase() === chosen.toLocaleLowerCase());
      const text = value.value.trim();
      const written = declared?.kind === "multi" ? text.split(",").map((part) => part.trim()).filter((part) => part !== "") : text;
      setProperty(page, declared?.name ?? chosen, written, changed);
    };
    add.addEventListener("click", save);
    cancel.addEventListener("click", () => holder.replaceChildren(start));
    for (const field of [name, value]) {
      field.addEventListener("keydown", (event) => {
        if (event.key === "Enter") save();
        if (event.key === "Escape") holder.replaceChildren(start);
      });
    }
    holder.replaceChildren(name, offer(name, names), value, values, add, cancel);
    name.focus();
  });
  return holder;
}
