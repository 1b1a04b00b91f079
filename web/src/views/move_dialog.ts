// "Move…" in a page's menu: the book's folders to choose from, the top of the book
// first; the choice moves the page with its sub pages (`page.move`, as a drop on a
// folder does). Arrow keys and Tab go through the folders, Enter chooses, Escape
// closes.
import type { SectionEntry } from "../generated/records";
import { el } from "../dom";
import { movePage } from "./page_moves";
import type { StepHost } from "./page_steps";

// The folders in the book's order, each with how deep it stands.
function foldersInOrder(sections: SectionEntry[]): { section: SectionEntry; depth: number }[] {
  const out: { section: SectionEntry; depth: number }[] = [];
  const known = new Set(sections.map((section) => section.id));
  const walk = (parent: string | undefined, depth: number): void => {
    if (depth > 64) return;
    for (const section of sections) {
      const above = section.parent != null && known.has(section.parent) ? section.parent : undefined;
      if (above !== parent) continue;
      out.push({ section, depth });
      walk(section.id, depth + 1);
    }
  };
  walk(undefined, 0);
  return out;
}

// The folder a page's file lies in: its key up to the last "/".
function folderOfPage(page: string): string {
  const slash = page.lastIndexOf("/");
  return slash < 0 ? "" : page.slice(0, slash);
}

function chooseFolder(title: string, here: string, sections: SectionEntry[]): Promise<string | undefined> {
  return new Promise((resolve) => {
    const dialog = el("dialog", { class: "step-dialog move-dialog", "aria-label": `Move ${title}` }, el("p", {}, `Move ${title} to`));
    const done = (folder: string | undefined): void => {
      dialog.close();
      dialog.remove();
      resolve(folder);
    };
    const choice = (folder: string, label: string, depth: number): HTMLElement => {
      const button = el("button", { type: "button", class: "ui-button ui-quiet move-choice", "data-move-to": folder }, label);
      button.style.paddingLeft = `${0.75 + depth}rem`;
      if (folder === here) {
        button.disabled = true;
        button.title = "The page is here";
      }
      button.addEventListener("click", () => done(folder));
      return el("li", {}, button);
    };
    const list = el(
      "ul",
      { class: "move-list" },
      choice("", "Top of the book", 0),
      ...foldersInOrder(sections).map(({ section, depth }) => choice(section.id, section.title, depth + 1)),
    );
    list.addEventListener("keydown", (event) => {
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      const buttons = Array.from(list.querySelectorAll<HTMLButtonElement>("button:not(:disabled)"));
      const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
      const next = buttons[at + (event.key === "ArrowDown" ? 1 : -1)];
      if (next === undefined) return;
      event.preventDefault();
      next.focus();
    });
    const cancel = el("button", { type: "button", class: "ui-button step-cancel" }, "Cancel");
    cancel.addEventListener("click", () => done(undefined));
    dialog.append(list, el("div", {}, cancel));
    dialog.addEventListener("cancel", () => done(undefined));
    document.body.appendChild(dialog);
    dialog.showModal();
    list.querySelector<HTMLButtonElement>("button:not(:disabled)")?.focus();
  });
}

export async function movePageTo(host: StepHost, page: string): Promise<void> {
  const book = host.book();
  if (book === undefined) return;
  const title = book.pages.find((entry) => entry.id === page)?.title ?? page;
  const folder = await chooseFolder(title, folderOfPage(page), book.sections);
  if (folder !== undefined) await movePage(host, page, { into: folder });
}
