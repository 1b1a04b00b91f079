// A page made with "+" opens with its heading ready for typing its title: the heading
// takes the focus with "Untitled" selected, so typing replaces it; Enter or leaving
// keeps a changed title (`page.title`), Escape keeps "Untitled". The undo key before
// any typing still takes the new page back. The page is drawn again when the book
// changes (the new file, an agent's write): what was typed survives that.
import { call } from "../api";
import { renamePage } from "./page_renames";
import { attempt } from "./step_notice";
import type { StepHost } from "./step_notice";

interface Typing {
  document: string;
  page: string;
  // The text typed so far; none before the first key.
  draft?: string;
}

let wanted: Typing | undefined;

// "+" made `page`: its heading takes the typing once the page is drawn.
export function typeTitleOf(document: string, page: string): void {
  wanted = { document, page };
}

function selectAll(heading: HTMLElement, collapseToEnd: boolean): void {
  const range = document.createRange();
  range.selectNodeContents(heading);
  if (collapseToEnd) range.collapse(false);
  const selection = window.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

// On a page just drawn: the heading ready for typing when "+" made this page; answers
// whether it is. `takeBack` is the undo key's step before any typing.
export function offerTitleTyping(article: HTMLElement, host: StepHost, page: string, takeBack: () => void): boolean {
  const typing = wanted;
  if (typing === undefined || typing.document !== host.document || typing.page !== page) {
    if (typing !== undefined && typing.document === host.document) wanted = undefined;
    return false;
  }
  const heading = article.querySelector<HTMLElement>(".page-content h1");
  if (heading === null) return false;
  const title = heading.textContent;
  // Typed text shows its characters: the heading's drawn ligatures become plain text.
  heading.textContent = typing.draft ?? title;
  heading.contentEditable = "plaintext-only";
  heading.spellcheck = false;
  heading.setAttribute("aria-label", "Page title");
  heading.dataset["typing"] = "title";
  let settled = false;
  const finish = (keeping: boolean): void => {
    if (settled) return;
    settled = true;
    if (wanted === typing) wanted = undefined;
    heading.contentEditable = "false";
    delete heading.dataset["typing"];
    const value = heading.textContent.trim();
    if (!keeping || value === "" || value === title) {
      heading.textContent = title;
      return;
    }
    void attempt(() =>
      renamePage(host, page, () => call("page.title", { document: host.document, page, title: value })),
    );
  };
  heading.addEventListener("input", () => (typing.draft = heading.textContent));
  heading.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && !event.shiftKey && event.key === "z" && typing.draft === undefined) {
      // Nothing typed yet: the undo key takes the new page back, as it does off the heading.
      event.preventDefault();
      settled = true;
      wanted = undefined;
      takeBack();
      return;
    }
    if (event.key === "Enter") finish(true);
    else if (event.key === "Escape") finish(false);
    else return;
    event.preventDefault();
    event.stopPropagation();
    heading.blur();
  });
  // Drawn again, the old heading leaves the page: that is no leaving of the field.
  heading.addEventListener("blur", () => queueMicrotask(() => heading.isConnected && finish(true)));
  queueMicrotask(() => {
    if (!heading.isConnected || settled) return;
    heading.focus();
    selectAll(heading, typing.draft !== undefined);
  });
  return true;
}
