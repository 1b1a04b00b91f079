// What a conversation is about, in its open body: "Whole book" for an empty context,
// else the titles of its pages (a diagram's name for a diagram), each taken out with its
// ×, and a choice of the book's other pages to take in.
import { el } from "../dom";
import { button, select } from "../controls";
import type { PageTitle, Thread } from "./threads";
import { changeContext, contextPage } from "./threads";

export interface ContextTools {
  pages(): readonly PageTitle[];
  // Runs a change the server answers with the whole thread; failures show in the thread.
  run(change: () => Promise<Thread>): Promise<void>;
}

export function contextLine(thread: Thread, tools: ContextTools): HTMLElement {
  const pages = tools.pages();
  const title = (id: string): string => pages.find((page) => page.id === id)?.title ?? id;
  const entries = thread.context ?? [];
  const inContext = new Set(entries.flatMap((entry) => contextPage(entry) ?? []));
  const items = entries.map((entry) => {
    const page = contextPage(entry);
    if (page === undefined) return el("span", { class: "zc-context-entry" }, "diagram" in entry ? entry.diagram : "");
    const remove = button("×", { class: "zc-context-remove", "aria-label": `Take ${title(page)} out of this conversation` }, "quiet");
    remove.addEventListener("click", () => void tools.run(() => changeContext(thread.id, [], [page])));
    return el("span", { class: "zc-context-entry", "data-page": page }, title(page), remove);
  });
  const line = el(
    "div",
    { class: "zc-context" },
    el("span", { class: "zc-context-label" }, "About"),
    ...(items.length === 0 ? [el("span", { class: "zc-context-entry zc-whole-book" }, "Whole book")] : items),
  );
  const others = pages.filter((page) => !inContext.has(page.id));
  // A conversation on a single diagram takes no pages.
  if (others.length === 0 || entries.some((entry) => "diagram" in entry)) return line;
  const choice = select(
    [{ value: "", label: "Add a page…" }, ...others.map((page) => ({ value: page.id, label: page.title }))],
    { class: "zc-context-add", "aria-label": "Add a page to this conversation" },
  );
  choice.addEventListener("change", () => {
    const page = choice.value;
    if (page !== "") void tools.run(() => changeContext(thread.id, [page], []));
  });
  line.append(choice);
  return line;
}
