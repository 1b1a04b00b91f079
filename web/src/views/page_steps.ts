// The steps that make, take away and bring back pages: "+" on the book, a folder or the
// open page; a sub page of selected words; a page's menu (Apply template…, Archive);
// Restore and Delete… in the Archive group; "Link a file…". Each step calls one page
// method; a step that can be taken back offers "Undo" for 30 seconds. The pages learn
// of the files that changed through the channel and draw the book again.
import { call } from "../api";
import type { PageFacts } from "../api";
import { el } from "../dom";
import { attempt, notice } from "./step_notice";
import type { StepHost } from "./step_notice";
import { typeTitleOf } from "./title_typing";

export { attempt, notice, undoMs } from "./step_notice";
export type { StepHost } from "./step_notice";

// The page made last by "+", until the human edits it or goes elsewhere: the undo key
// takes it back.
let justMade: { document: string; page: string; from: string | undefined } | undefined;

export async function newPage(host: StepHost, where: { parent?: string; folder?: string }): Promise<void> {
  const from = host.currentPage();
  const made = await attempt(() => call("page.create", { document: host.document, ...where }));
  if (made === undefined) return;
  justMade = { document: host.document, page: made.page, from };
  typeTitleOf(host.document, made.page);
  host.showPage(made.page);
}

// Ctrl+Z (Cmd+Z) right after "+": the page goes again, while it holds only its heading.
export function undoNewPage(host: StepHost): boolean {
  const made = justMade;
  if (made === undefined || made.document !== host.document || host.currentPage() !== made.page) return false;
  justMade = undefined;
  void attempt(async () => {
    const undone = await call("page.create_undo", { document: made.document, page: made.page });
    host.showPage(made.from);
    const token = undone.undo;
    notice(
      "The new page went to the trash.",
      token == null
        ? undefined
        : async () => {
            await call("page.undelete", { token });
            host.showPage(made.page);
          },
    );
  });
  return true;
}

// A page was shown: the undo key no longer takes back a page the human left.
export function pageShown(document: string, page: string): void {
  if (justMade !== undefined && (justMade.document !== document || justMade.page !== page)) justMade = undefined;
}

// The selected words in the parent become a link to the new sub page, through the
// parent's own save (merged with whatever the agent wrote meanwhile). Words that do not
// stand in the page's text as they were selected, on one line, stay as they are.
async function linkSelectedWords(document: string, parent: string, words: string, link: string): Promise<void> {
  if (words === "" || words.includes("\n")) return;
  try {
    const page = await call("page.get", { document, page: parent });
    const source = page.source;
    const at = source.indexOf(words);
    if (at < 0) return;
    const linked = `${source.slice(0, at)}[${words}](${link})${source.slice(at + words.length)}`;
    await call("page.save", { document, page: parent, base: source, source: linked });
  } catch {
    // The sub page stands either way; only the link in the parent is missing.
  }
}

export async function subPageOfSelection(host: StepHost, quote: string, anchor: string | undefined): Promise<void> {
  const parent = host.currentPage();
  if (parent === undefined) return;
  const words = quote.trim();
  const title = words.length > 0 && words.length <= 80 && !words.includes("\n") ? words : "Untitled";
  const templates = host.book()?.templates ?? [];
  const only = templates.length === 1 ? templates[0] : undefined;
  const made = await attempt(() =>
    call("page.subpage", {
      document: host.document,
      parent,
      title,
      quote: words,
      ...(anchor === undefined ? {} : { anchor }),
      ...(only === undefined ? {} : { template: only.id }),
    }),
  );
  if (made === undefined) return;
  if (made.link != null) await linkSelectedWords(host.document, parent, words, made.link);
  // Taken back, the sub page is gone: a reader still on it goes back to where it was
  // made, not left before the failure of a page the book no longer has.
  notice(`Made the sub page ${made.title}.`, async () => {
    await call("page.subpage_undo", { document: host.document, parent, page: made.page });
    if (host.currentPage() === made.page) host.showPage(parent);
  });
  host.showPage(made.page);
}

export async function applyTemplate(host: StepHost, page: string, template: string): Promise<void> {
  await attempt(() => call("page.template", { document: host.document, page, template }));
}

// The page after the archived one opens (the one before it, for the last page), so the
// reader stays where they were in the book; its sub pages go to the archive with it.
function neighbourOf(host: StepHost, page: string): string | undefined {
  const pages = host.book()?.pages ?? [];
  const at = pages.findIndex((entry) => entry.id === page);
  if (at < 0) return undefined;
  const parents = new Map(pages.map((entry) => [entry.id, entry.parent]));
  const goesAlong = (id: string): boolean => {
    for (let up = parents.get(id), depth = 0; up != null && depth < 64; up = parents.get(up), depth += 1) {
      if (up === page) return true;
    }
    return false;
  };
  const after = pages.slice(at + 1).find((entry) => !goesAlong(entry.id));
  return (after ?? pages[at - 1])?.id;
}

export async function archivePage(host: StepHost, page: string): Promise<void> {
  const next = neighbourOf(host, page);
  const done = await attempt(() => call("page.archive", { document: host.document, page }));
  if (done === undefined) return;
  host.showPage(next);
  const token = done.undo;
  if (done.deleted === true && token != null) {
    notice("The page held nothing and went to the trash.", async () => {
      await call("page.undelete", { token });
      host.showPage(page);
    });
  } else {
    notice(`Archived ${done.title}.`);
  }
}

// A linked page's outside file shown in the file manager.
export async function revealPage(host: StepHost, page: string): Promise<void> {
  await attempt(() => call("page.reveal", { document: host.document, page }));
}

// A linked page goes into the archive; the file it shows stays where it is.
export async function unlinkPage(host: StepHost, page: string): Promise<void> {
  const done = await attempt(() => call("page.unlink", { document: host.document, page }));
  if (done === undefined) return;
  host.refresh();
  host.showPage(undefined);
  notice(`Unlinked ${done.file}; it stays where it is.`);
}

export async function restorePage(host: StepHost, page: string): Promise<void> {
  const done = await attempt(() => call("page.restore", { document: host.document, page }));
  if (done === undefined) return;
  host.refresh();
  host.showPage(done.page);
}

function factsText(facts: PageFacts): string {
  const parts = [`${facts.title} goes to the trash`];
  if (facts.sub_pages > 0) parts.push(`with ${facts.sub_pages} sub page${facts.sub_pages === 1 ? "" : "s"}`);
  if (facts.threads > 0) parts.push(`and ${facts.threads} conversation${facts.threads === 1 ? "" : "s"}`);
  let text = parts.join(" ") + ".";
  if (facts.links > 0) text += ` ${facts.links} link${facts.links === 1 ? "" : "s"} from ${facts.linked_from.join(", ")} will lead nowhere.`;
  return text;
}

// "Delete…": what goes with the page first, then the delete, then "Undo" for 30 s.
export async function deletePage(host: StepHost, page: string): Promise<void> {
  const facts = await attempt(() => call("page.facts", { document: host.document, page }));
  if (facts === undefined) return;
  const confirmed = await confirmStep(factsText(facts), "Delete");
  if (!confirmed) return;
  const done = await attempt(() => call("page.delete", { document: host.document, page }));
  if (done === undefined) return;
  if (host.currentPage() === page) host.showPage(undefined);
  host.refresh();
  const token = done.undo;
  notice(
    `Deleted ${done.title}.`,
    token == null
      ? undefined
      : async () => {
          await call("page.undelete", { token });
          host.refresh();
        },
  );
}

// A small dialog of our own: the text, the action and Cancel.
export function confirmStep(text: string, action: string): Promise<boolean> {
  return new Promise((resolve) => {
    const yes = el("button", { type: "button", class: "ui-button step-confirm" }, action);
    const no = el("button", { type: "button", class: "ui-button step-cancel" }, "Cancel");
    const dialog = el("dialog", { class: "step-dialog" }, el("p", {}, text), el("div", {}, no, yes));
    const close = (answer: boolean): void => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    yes.addEventListener("click", () => close(true));
    no.addEventListener("click", () => close(false));
    dialog.addEventListener("cancel", () => close(false));
    document.body.appendChild(dialog);
    dialog.showModal();
  });
}

// "Apply template…": the book's templates to choose from.
export async function chooseTemplate(host: StepHost, page: string): Promise<void> {
  const templates = host.book()?.templates ?? [];
  if (templates.length === 0) {
    notice("The book has no templates: put markdown files into its templates folder.");
    return;
  }
  const chosen = await new Promise<string | undefined>((resolve) => {
    const dialog = el("dialog", { class: "step-dialog template-dialog" }, el("p", {}, "Apply a template"));
    const done = (id: string | undefined): void => {
      dialog.close();
      dialog.remove();
      resolve(id);
    };
    for (const template of templates) {
      const button = el("button", { type: "button", class: "ui-button template-choice", "data-template": template.id }, template.title);
      button.addEventListener("click", () => done(template.id));
      dialog.appendChild(button);
    }
    const cancel = el("button", { type: "button", class: "ui-button step-cancel" }, "Cancel");
    cancel.addEventListener("click", () => done(undefined));
    dialog.appendChild(cancel);
    dialog.addEventListener("cancel", () => done(undefined));
    document.body.appendChild(dialog);
    dialog.showModal();
  });
  if (chosen !== undefined) await applyTemplate(host, page, chosen);
}

// "Link a file…": walks the file system one folder at a time, from the book's repository.
export async function linkFile(host: StepHost): Promise<void> {
  const dialog = el("dialog", { class: "step-dialog browse-dialog" });
  const close = (): void => {
    dialog.close();
    dialog.remove();
  };
  dialog.addEventListener("cancel", close);
  const show = async (dir: string | undefined): Promise<void> => {
    const listing = await attempt(() =>
      call("page.browse", { document: host.document, ...(dir === undefined ? {} : { dir }) }),
    );
    if (listing === undefined) return;
    const rows = listing.entries.map((entry) => {
      const button = el(
        "button",
        {
          type: "button",
          class: entry.folder ? "ui-button ui-quiet browse-folder" : "ui-button ui-quiet browse-file",
          "data-path": entry.path,
          ...(entry.in_book ? { "data-in-book": "true" } : {}),
          ...(entry.linked ? { "data-linked": "true" } : {}),
        },
        entry.folder ? `${entry.name}/` : entry.name,
      );
      button.addEventListener("click", () => {
        if (entry.folder) {
          void show(entry.path);
          return;
        }
        void attempt(async () => {
          const parent = host.currentPage();
          await call("page.link", { document: host.document, path: entry.path, ...(parent === undefined ? {} : { parent }) });
          close();
        });
      });
      return el("li", {}, button);
    });
    const up = el("button", { type: "button", class: "ui-button browse-up" }, "..");
    const parent = listing.parent;
    if (parent == null) up.disabled = true;
    else up.addEventListener("click", () => void show(parent));
    const cancel = el("button", { type: "button", class: "ui-button step-cancel" }, "Cancel");
    cancel.addEventListener("click", close);
    dialog.replaceChildren(el("p", { class: "browse-dir" }, listing.dir), up, el("ul", { class: "browse-list" }, ...rows), cancel);
  };
  document.body.appendChild(dialog);
  dialog.showModal();
  await show(undefined);
}
